#pragma once

// Internal to the navigation implementation. The triangles a scene's mesh is built from, in world
// space: the solid colliders (boxes, spheres, capsules) of active objects on the walkable layers that
// no dynamic Rigidbody moves. The same triangles and settings always build the same mesh, so their
// hash names the mesh in the cache.

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

class Scene;
struct NavMeshBuildSettings;

struct NavMeshGeometry {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> triangles;   // three vertex indices per triangle

  static NavMeshGeometry Collect(const Scene& scene, std::uint32_t layers);

  int Add(const Vector3& v);
  // Wound so that the normal points away from the convex shape's centre: Recast takes walkable
  // surfaces to face up.
  void Triangle(int a, int b, int c, const Vector3& centre);
  Vector3 At(int i) const { return {vertices[i * 3], vertices[i * 3 + 1], vertices[i * 3 + 2]}; }
  int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }

  // Of the triangles and every setting that shapes the mesh.
  std::uint64_t Hash(const NavMeshBuildSettings& settings) const;
};

}  // namespace engine
