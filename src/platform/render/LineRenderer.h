#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Renderer.h"

namespace engine {

// What a line renderer hands the drawing code: a triangle list facing the viewer, with a colour and a
// texture coordinate per vertex (u runs 0..1 along the line, v 0..1 across it).
struct LineMesh {
  std::vector<Vector3> vertices;
  std::vector<Color> colors;
  std::vector<Vector2> uvs;
  std::vector<std::uint32_t> indices;
  void Clear() {
    vertices.clear();
    colors.clear();
    uvs.clear();
    indices.clear();
  }
};

// Draws a strip through a list of vertices with its material. The width and colour run from their
// start to their end values along the line's length (width times widthMultiplier). The vertices are
// in the object's local space unless useWorldSpace; with loop the last vertex joins the first. An open
// line ends in round caps of numCapVertices extra vertices each (0: square ends). The material's main
// texture scale tiles the texture along (x) and across (y) the line.
class LineRenderer : public Renderer {
  GRENADIER_OBJECT(LineRenderer, Renderer)

 public:
  int PositionCount() const { return static_cast<int>(positions_.size()); }
  // New vertices start at the origin; a negative count is 0.
  void SetPositionCount(int count);
  // The origin for an index outside the line.
  Vector3 GetPosition(int index) const;
  // An index outside the line changes nothing.
  void SetPosition(int index, const Vector3& position);
  // Replaces every vertex and the count.
  void SetPositions(const std::vector<Vector3>& positions) { positions_ = positions; }
  const std::vector<Vector3>& Positions() const { return positions_; }

  float StartWidth() const { return startWidth_; }
  void SetStartWidth(float width) { startWidth_ = width; }
  float EndWidth() const { return endWidth_; }
  void SetEndWidth(float width) { endWidth_ = width; }
  float WidthMultiplier() const { return widthMultiplier_; }
  void SetWidthMultiplier(float multiplier) { widthMultiplier_ = multiplier; }
  Color StartColor() const { return startColor_; }
  void SetStartColor(const Color& color) { startColor_ = color; }
  Color EndColor() const { return endColor_; }
  void SetEndColor(const Color& color) { endColor_ = color; }
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool UseWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool world) { useWorldSpace_ = world; }
  int NumCapVertices() const { return numCapVertices_; }
  void SetNumCapVertices(int count) { numCapVertices_ = count < 0 ? 0 : count; }

  // Drawn width at a fraction t (0..1) of the line's length.
  float WidthAt(float t) const;
  // The vertices in world space, the first repeated at the end of a loop.
  void WorldPoints(std::vector<Vector3>& out) const;
  // The strip as seen from viewPosition (a camera's world position). Fewer than two vertices, or a
  // line of no length, give an empty mesh.
  void BuildMesh(const Vector3& viewPosition, LineMesh& out) const;

 private:
  void AddCap(const Vector3& centre, const Vector3& side, const Vector3& outward, std::uint32_t left,
              std::uint32_t right, const Color& color, float u, LineMesh& out) const;

  std::vector<Vector3> positions_;
  float startWidth_ = 1.f;
  float endWidth_ = 1.f;
  float widthMultiplier_ = 1.f;
  Color startColor_{1.f};
  Color endColor_{1.f};
  bool loop_ = false;
  bool useWorldSpace_ = true;
  int numCapVertices_ = 0;
};

}  // namespace engine
