#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

class Runtime;
class Scene;
class NavMeshData;

inline constexpr int kAllNavMeshAreas = -1;

struct NavMeshHit {
  Vector3 position{0.f};
  float distance = 0.f;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshPath {
  std::vector<Vector3> corners;  // start, turns, end
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
};

// How a navigation mesh is made from a scene's colliders. Distances in scene units, the slope in degrees.
struct NavMeshBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.f;
  float agentClimb = 0.4f;
  float agentSlope = 45.f;
  float cellSize = 0.25f;
  float cellHeight = 0.2f;
  // Layers whose colliders make up the walkable world.
  std::uint32_t layerMask = 0xffffffffu;
};

// Navigation meshes, one per scene, built from the scene's static geometry: the solid colliders
// (boxes, spheres, capsules) of active objects that are not moved by a dynamic Rigidbody. A scene's
// mesh is built when the scene loads and again on Build; a mesh built before from the same geometry
// and settings is taken from the cache instead (NavMeshCache.h).
//
// The settings start as the defaults above less the layers the content's NavMeshSettings asset
// excludes, read at the first build; SetBuildSettings replaces them all.
class NavigationSystem {
 public:
  explicit NavigationSystem(Runtime& runtime);
  ~NavigationSystem();
  NavigationSystem(const NavigationSystem&) = delete;

  const NavMeshBuildSettings& BuildSettings() const { return settings_; }
  void SetBuildSettings(const NavMeshBuildSettings& settings);

  // Builds (or rebuilds) the scene's mesh. False when nothing walkable was found; the scene then has
  // no mesh.
  bool Build(Scene& scene);
  void Clear(Scene& scene);
  bool HasNavMesh(const Scene& scene) const;

  // The nearest point on any mesh within maxDistance of point.
  std::optional<NavMeshHit> SamplePosition(const Vector3& point, float maxDistance,
                                           int areaMask = kAllNavMeshAreas) const;
  // A path over the mesh that holds both ends; partial when the end cannot be reached.
  NavMeshPath FindPath(const Vector3& from, const Vector3& to, int areaMask = kAllNavMeshAreas) const;
  // The same into `path`, reusing its corners' storage (for a caller that asks every few frames).
  void FindPath(const Vector3& from, const Vector3& to, NavMeshPath& path, int areaMask = kAllNavMeshAreas) const;

  // --- engine internals ---
  const NavMeshData* MeshFor(const Scene& scene) const;
  void ForgetScene(const Scene& scene);

 private:
  void ReadContentSettings();
  std::optional<NavMeshHit> Nearest(const Vector3& point, float maxDistance, int areaMask,
                                    const NavMeshData** mesh) const;

  Runtime& runtime_;
  NavMeshBuildSettings settings_;
  bool settingsRead_ = false;
  std::vector<std::unique_ptr<NavMeshData>> meshes_;
};

}  // namespace engine
