#pragma once

// Internal to the navigation implementation: this header includes Detour, so only the .cpp files of
// src/platform/navigation include it.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/navigation/NavigationSystem.h"

namespace engine {

class Scene;

// One scene's navigation mesh and the query object that searches it.
class NavMeshData {
 public:
  NavMeshData(const Scene& scene, dtNavMesh* mesh, const NavMeshBuildSettings& settings);
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;

  const Scene& scene() const { return *scene_; }
  // Unique for every build, so an agent can tell its polygons belong to an older mesh.
  std::uint32_t Id() const { return id_; }
  dtNavMesh& Mesh() const { return *mesh_; }
  dtNavMeshQuery& Query() const { return *query_; }
  const dtQueryFilter& Filter(int areaMask = kAllNavMeshAreas) const;
  const NavMeshBuildSettings& Settings() const { return settings_; }
  Vector3 BoundsMin() const { return boundsMin_; }
  Vector3 BoundsMax() const { return boundsMax_; }

  // The nearest polygon point within a box of the given half size; ref 0 when there is none.
  dtPolyRef Nearest(const Vector3& point, const Vector3& halfExtents, Vector3& nearest,
                    int areaMask = kAllNavMeshAreas) const;
  std::optional<NavMeshHit> Sample(const Vector3& point, float maxDistance, int areaMask) const;
  // Fills `path`, reusing its corners' storage.
  void Path(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) const;

 private:
  const Scene* scene_;
  std::uint32_t id_;
  dtNavMesh* mesh_;
  dtNavMeshQuery* query_;
  dtQueryFilter filter_;  // every polygon
  dtQueryFilter none_;    // no polygon: for masks without the walkable area
  NavMeshBuildSettings settings_;
  Vector3 boundsMin_{0.f}, boundsMax_{0.f};
};

inline const float* Ptr(const Vector3& v) { return &v.x; }
inline float* Ptr(Vector3& v) { return &v.x; }

}  // namespace engine
