/*
 * Builds the built-in shapes as indexed triangles with normals. Make picks the shape and composes
 * it from a few generators: flat grids for boxes, planes and quads, a profile turned around y for
 * round shapes, and discs to close a cylinder. The generators append to the same mesh, so each
 * first notes the vertex count and offsets its indices by it.
 */
#include "platform/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// The face centre ± u ± v as a grid of cellsU × cellsV cells.
void Quad(PrimitiveMesh& m, const Vector3& centre, const Vector3& u, const Vector3& v, int cellsU = 1, int cellsV = 1) {
  // The order of u and v decides which way the face looks: u along +x and v along -z give a normal
  // of +y. Swapping them would turn both the normal and the winding inwards.
  const Vector3 normal = glm::normalize(glm::cross(u, v));
  const auto base = static_cast<std::uint16_t>(m.vertices.size());
  const int row = cellsU + 1;
  for (int j = 0; j <= cellsV; ++j)
    for (int i = 0; i <= cellsU; ++i) {
      // Maps the grid step to -1..1, so two cells put vertices at -1, 0 and 1. The cell counts
      // must be at least 1, or this divides by zero.
      const float x = 2.f * static_cast<float>(i) / static_cast<float>(cellsU) - 1.f;
      const float y = 2.f * static_cast<float>(j) / static_cast<float>(cellsV) - 1.f;
      m.vertices.push_back({centre + u * x + v * y, normal});
    }
  for (int j = 0; j < cellsV; ++j)
    for (int i = 0; i < cellsU; ++i) {
      // The cell's corners run a, b, c, d counter-clockwise around the normal and are split along
      // the diagonal from a to c.
      const int a = j * row + i, b = a + 1, c = a + row + 1, d = a + row;
      for (int k : {a, b, c, a, c, d}) m.indices.push_back(static_cast<std::uint16_t>(base + k));
    }
}

// A surface of revolution around y: profile points (radius, y, normal radius, normal y) from bottom to top.
void Revolve(PrimitiveMesh& m, const std::vector<Vector4>& profile, int segments) {
  // Each profile point becomes a ring of segments + 1 vertices, the last on top of the first, so
  // quads can join neighbouring columns without wrapping. A sphere's 17 points at 32 segments make
  // 17 × 33 = 561 vertices.
  const auto base = static_cast<std::uint16_t>(m.vertices.size());
  for (const Vector4& p : profile)
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(a), sn = std::sin(a);
      const Vector3 n(p.z * sn, p.w, p.z * c);
      // A zero normal is kept as it is, since normalising it would divide by zero.
      m.vertices.push_back({Vector3(p.x * sn, p.y, p.x * c), glm::length(n) > 0.f ? glm::normalize(n) : n});
    }
  const int row = segments + 1;
  for (size_t r = 0; r + 1 < profile.size(); ++r)
    for (int s = 0; s < segments; ++s) {
      const int a = static_cast<int>(r) * row + s, b = a + 1, c = a + row, d = c + 1;
      for (int i : {a, b, d, a, d, c}) m.indices.push_back(static_cast<std::uint16_t>(base + i));
    }
}

void Disc(PrimitiveMesh& m, float y, float radius, bool up, int segments) {
  // The disc has its own rim vertices, because the side's vertices at the same places carry
  // normals that point outwards instead of along y.
  const auto centre = static_cast<std::uint16_t>(m.vertices.size());
  const Vector3 normal(0.f, up ? 1.f : -1.f, 0.f);
  m.vertices.push_back({Vector3(0.f, y, 0.f), normal});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.vertices.push_back({Vector3(radius * std::sin(a), y, radius * std::cos(a)), normal});
  }
  for (int s = 0; s < segments; ++s) {
    const auto a = static_cast<std::uint16_t>(centre + 1 + s), b = static_cast<std::uint16_t>(a + 1);
    // The rim runs from +z towards +x, which is counter-clockwise seen from above; the lower disc
    // swaps the two rim vertices to face down.
    if (up) m.indices.insert(m.indices.end(), {centre, a, b});
    else m.indices.insert(m.indices.end(), {centre, b, a});
  }
}

// Quarter-circle arcs of the sphere from the pole (angle 0) to the equator, `rings` steps, at height y.
void Cap(std::vector<Vector4>& profile, float radius, float y, bool top, int rings) {
  for (int i = 0; i <= rings; ++i) {
    // Both caps must run upwards to suit Revolve: the top one goes from equator to pole, the
    // bottom one from pole to equator.
    const int k = top ? i : rings - i;
    const float phi = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(rings);  // from the equator
    const float r = std::cos(phi), h = std::sin(phi) * (top ? 1.f : -1.f);
    profile.emplace_back(radius * r, y + radius * h, r, h);
  }
}

}  // namespace

PrimitiveMesh PrimitiveMesh::Capsule(float radius, float height, int segments, int rings) {
  radius = std::max(radius, 1e-4f);
  // Half the length of the straight part. Radius 0.5 and height 2 give 0.5, with the poles at ±1;
  // a height below the diameter gives 0, leaving a sphere. The band Revolve makes between the two
  // equators is the straight side.
  const float half = std::max(0.f, height * 0.5f - radius);
  std::vector<Vector4> profile;
  Cap(profile, radius, -half, false, rings);
  Cap(profile, radius, half, true, rings);
  PrimitiveMesh m;
  Revolve(m, profile, segments);
  return m;
}

PrimitiveMesh PrimitiveMesh::Make(PrimitiveType type, std::array<int, 3> cells) {
  for (int& n : cells) n = std::clamp(n, 1, 64);  // 6 faces of 65 × 65 vertices stay within 16-bit indices
  const int cx = cells[0], cy = cells[1], cz = cells[2];
  PrimitiveMesh m;
  switch (type) {
    case PrimitiveType::Box: {
      const float h = 0.5f;
      // The cell counts follow each face's u and v, here z and y, so neighbouring faces split
      // their common edge at the same points.
      Quad(m, {h, 0, 0}, {0, 0, -h}, {0, h, 0}, cz, cy);
      Quad(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, cz, cy);
      Quad(m, {0, h, 0}, {h, 0, 0}, {0, 0, -h}, cx, cz);
      Quad(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, cx, cz);
      Quad(m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, cx, cy);
      Quad(m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0}, cx, cy);
      break;
    }
    case PrimitiveType::Sphere: {
      std::vector<Vector4> profile;
      const int rings = 16;
      for (int i = 0; i <= rings; ++i) {
        // The angle runs from -90° to 90°: step 0 is the bottom pole at y = -0.5, step 8 the
        // equator with radius 0.5.
        const float phi = kPi * static_cast<float>(i) / static_cast<float>(rings) - 0.5f * kPi;
        profile.emplace_back(0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
      }
      Revolve(m, profile, 32);
      break;
    }
    case PrimitiveType::Capsule:
      return Capsule(0.5f, 2.f);
    case PrimitiveType::Cylinder:
      Revolve(m, {Vector4(0.5f, -1.f, 1.f, 0.f), Vector4(0.5f, 1.f, 1.f, 0.f)}, 32);
      Disc(m, 1.f, 0.5f, true, 32);
      Disc(m, -1.f, 0.5f, false, 32);
      break;
    case PrimitiveType::Plane:
      Quad(m, Vector3(0.f), {5, 0, 0}, {0, 0, -5}, cx, cz);
      break;
    case PrimitiveType::Quad:
      Quad(m, Vector3(0.f), {-0.5f, 0, 0}, {0, 0.5f, 0}, cx, cy);
      break;
  }
  return m;
}

}  // namespace engine
