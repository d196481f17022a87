#pragma once

#include <array>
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

  // `cells` splits the faces of a box, plane or quad into a grid, that many cells along each of the
  // shape's axes (x, y, z); other shapes ignore it.
  static PrimitiveMesh Make(PrimitiveType type, std::array<int, 3> cells = {1, 1, 1});
  // A capsule of the given radius and end-to-end height along y, so a capsule collider of any
  // proportions draws without stretched caps.
  static PrimitiveMesh Capsule(float radius, float height, int segments = 24, int rings = 8);
};

}  // namespace engine
