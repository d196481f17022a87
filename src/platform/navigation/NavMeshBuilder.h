#pragma once

// Internal to the navigation implementation: Recast's pipeline from triangles to one Detour tile,
// as the bytes Detour loads. Bytes rather than a live mesh, so the same result can be kept in the
// cache and loaded again without building.

#include <string>
#include <vector>

namespace engine {

struct NavMeshBuildSettings;
struct NavMeshGeometry;

struct NavMeshTileData {
  std::vector<unsigned char> bytes;  // empty when nothing is walkable or the build failed
  std::string error;                 // what failed; empty when it did not
};

class NavMeshBuilder {
 public:
  static NavMeshTileData Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
};

}  // namespace engine
