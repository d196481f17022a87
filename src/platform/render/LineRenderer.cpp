/*
 * Turns a list of points into a ribbon of triangles that faces the viewer. BuildMesh takes the
 * points from WorldPoints, measures the distance along them, and puts a pair of vertices either
 * side of each point, coloured and sized by its fraction of the length. AddCap then rounds off
 * both ends of an open line, reusing the strip's end vertices. The mesh depends on the view
 * position, so it has to be rebuilt when the viewer moves.
 */
#include "platform/render/LineRenderer.h"

#include <cmath>

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"

namespace engine {

GRENADIER_REFLECT(LineRenderer) {
  type.Field("positions", &LineRenderer::positions_)
      .Field("startWidth", &LineRenderer::startWidth_)
      .Field("endWidth", &LineRenderer::endWidth_)
      .Field("widthMultiplier", &LineRenderer::widthMultiplier_)
      .Field("startColor", &LineRenderer::startColor_)
      .Field("endColor", &LineRenderer::endColor_)
      .Field("loop", &LineRenderer::loop_)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace_)
      .Field("numCapVertices", &LineRenderer::numCapVertices_);
}

// Existing points are kept up to the new count.
void LineRenderer::SetPositionCount(int count) { positions_.resize(count < 0 ? 0 : static_cast<size_t>(count), Vector3(0.f)); }

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return Vector3(0.f);
  return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
  if (index < 0 || index >= PositionCount()) return;
  positions_[static_cast<size_t>(index)] = position;
}

// t is clamped before the blend, so fractions outside 0..1 give an end's width.
float LineRenderer::WidthAt(float t) const { return math::LerpUnclamped(startWidth_, endWidth_, math::Clamp01(t)) * widthMultiplier_; }

void LineRenderer::WorldPoints(std::vector<Vector3>& out) const {
  out.clear();
  const Matrix4x4 toWorld = useWorldSpace_ ? Matrix4x4(1.f) : transform().LocalToWorldMatrix();
  // The w of 1 makes the matrix's translation apply to the point.
  for (const Vector3& p : positions_) out.push_back(Vector3(toWorld * Vector4(p, 1.f)));
  // A loop closes back to its first point, unless its points already end there (a circle drawn
  // with its first point repeated): a second closing point would be a zero-length segment.
  if (loop_ && out.size() > 2 && glm::distance(out.back(), out.front()) > 1e-6f) out.push_back(out.front());
}

void LineRenderer::BuildMesh(const Vector3& viewPosition, LineMesh& out) const {
  out.Clear();
  std::vector<Vector3> points;
  WorldPoints(points);
  const size_t n = points.size();
  if (n < 2) return;
  // Running distance from the first point, so colour and width follow length, not point index:
  // points at 0, 1 and 4 get fractions 0, 0.25 and 1.
  std::vector<float> along(n, 0.f);
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::distance(points[i - 1], points[i]);
  const float length = along.back();
  // Repeated points alone add up to no length, and the fractions below divide by it.
  if (length <= 0.f) return;
  // Tests the same count as WorldPoints, where a loop's last point coincides with its first. The
  // wrap-round in tangent therefore uses points n - 2 and 1 as the neighbours across the join.
  const bool closed = loop_ && positions_.size() > 2;

  // The direction through each point: the mean of its two segments, wrapping round a loop.
  auto tangent = [&](size_t i) {
    Vector3 behind(0.f), ahead(0.f);
    if (i > 0) behind = points[i] - points[i - 1];
    else if (closed) behind = points[n - 1] - points[n - 2];
    if (i + 1 < n) ahead = points[i + 1] - points[i];
    else if (closed) ahead = points[1] - points[0];
    const Vector3 t = math::Normalized(math::Normalized(behind) + math::Normalized(ahead));
    // Where the line doubles straight back, the two directions cancel to zero; the segment ahead
    // is used instead, or the one behind if that has no length.
    return t == Vector3(0.f) ? math::Normalized(ahead == Vector3(0.f) ? behind : ahead) : t;
  };
  // Used when the first point is itself seen end-on and has no earlier side to keep.
  Vector3 lastSide = math::Right;
  std::vector<Vector3> sides(n);
  for (size_t i = 0; i < n; ++i) {
    // Perpendicular to both the line and the sight line, which turns the ribbon's flat face to the
    // viewer.
    const Vector3 side = math::Normalized(glm::cross(tangent(i), viewPosition - points[i]));
    lastSide = side == Vector3(0.f) ? lastSide : side;  // seen end-on: keep the neighbour's
    sides[i] = lastSide;
    const float t = along[i] / length;
    const Vector3 half = sides[i] * (WidthAt(t) * 0.5f);
    const Color color = math::Lerp(startColor_, endColor_, t);
    // Point i owns vertices 2i and 2i + 1, an order that the indices and the caps rely on.
    out.vertices.push_back(points[i] + half);
    out.vertices.push_back(points[i] - half);
    out.colors.insert(out.colors.end(), {color, color});
    out.uvs.push_back({t, 1.f});
    out.uvs.push_back({t, 0.f});
    if (i == 0) continue;
    // Two triangles join this pair to the previous one; for i = 1 they are 0, 1, 2 and 1, 3, 2.
    const auto a = static_cast<std::uint32_t>(2 * (i - 1));
    out.indices.insert(out.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
  if (closed || numCapVertices_ == 0) return;
  AddCap(points[0], sides[0] * (WidthAt(0.f) * 0.5f), -tangent(0), 0, 1, startColor_, 0.f, out);
  const auto last = static_cast<std::uint32_t>(2 * (n - 1));
  // Side, outward direction and the two edge vertices are all reversed from the first cap, which
  // keeps the triangles wound the same way as the strip.
  AddCap(points[n - 1], -sides[n - 1] * (WidthAt(1.f) * 0.5f), tangent(n - 1), last + 1, last, endColor_, 1.f, out);
}

// A half disc of numCapVertices rim vertices from `left` round the outside to `right`, fanned from
// the centre of the line's end.
void LineRenderer::AddCap(const Vector3& centre, const Vector3& side, const Vector3& outward, std::uint32_t left,
                          std::uint32_t right, const Color& color, float u, LineMesh& out) const {
  const float radius = glm::length(side);
  const auto hub = static_cast<std::uint32_t>(out.vertices.size());
  out.vertices.push_back(centre);
  out.colors.push_back(color);
  out.uvs.push_back({u, 0.5f});
  std::uint32_t previous = left;
  const Vector3 across = radius > 0.f ? side / radius : Vector3(0.f);
  for (int k = 1; k <= numCapVertices_; ++k) {
    // Dividing by one more than the count keeps the rim off the two edge vertices, which already
    // exist: three cap vertices land at 45, 90 and 135 degrees.
    const float angle = 3.14159265f * static_cast<float>(k) / static_cast<float>(numCapVertices_ + 1);
    const auto rim = static_cast<std::uint32_t>(out.vertices.size());
    out.vertices.push_back(centre + (across * std::cos(angle) + outward * std::sin(angle)) * radius);
    out.colors.push_back(color);
    out.uvs.push_back({u, 0.5f + 0.5f * std::cos(angle)});
    out.indices.insert(out.indices.end(), {hub, previous, rim});
    previous = rim;
  }
  // Closes the fan, so a cap has one triangle more than it has rim vertices.
  out.indices.insert(out.indices.end(), {hub, previous, right});
}

}  // namespace engine
