#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/MeshFilter.h"

namespace engine {

// Triangle geometry of the built-in shapes, made once on the CPU and uploaded by the renderer.
// Triangles wind counter-clockwise seen from outside; normals point out.
struct PrimitiveMesh {
  struct Vertex {
    Vector3 position;
    Vector3 normal;
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;

  static PrimitiveMesh Make(PrimitiveType type);
  // A capsule of the given radius and end-to-end height along y, so a capsule collider of any
  // proportions draws without stretched caps.
  static PrimitiveMesh Capsule(float radius, float height, int segments = 24, int rings = 8);
};

}  // namespace engine
