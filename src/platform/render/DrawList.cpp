/*
 * Picks mesh subdivisions and bounding radii, and builds the quad batches of a frame. A quad joins
 * the last run if that run has the same atlas and otherwise opens a new one, so runs follow
 * drawing order; its shape's family bit is added to the batch, which is how a shader variant can
 * be matched to it.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

// An extent of 10 tries 1 and 2 and stops at 4 cells; past 64 the count stays at 16 and the cells
// grow longer than kCellSize.
int MeshKey::CellsFor(float extent) {
  int cells = 1;
  while (cells < kMaxCells && extent > kCellSize * static_cast<float>(cells)) cells *= 2;
  return cells;
}

float MeshKey::BoundingRadius() const {
  switch (type) {
    case PrimitiveType::Sphere: return 0.5f;
    case PrimitiveType::Capsule: return radius > 0.f ? std::max(radius, 0.5f * height) : 1.f;
    case PrimitiveType::Cylinder: return std::sqrt(1.25f);  // radius 0.5, half height 1
    // Half the diagonal of a unit cube: the root of three times 0.25.
    case PrimitiveType::Box: return std::sqrt(0.75f);
    case PrimitiveType::Plane: return std::sqrt(50.f);  // 10 by 10
    case PrimitiveType::Quad: return std::sqrt(0.5f);
  }
  return std::sqrt(50.f);
}

unsigned FamilyOf(SpriteShape shape) {
  switch (shape) {
    case SpriteShape::Disc:
    case SpriteShape::Ring:
    case SpriteShape::RoundedRect:
    case SpriteShape::Dotted:
      return kCrispShapes;
    case SpriteShape::Glyph:
      return kGlyphShapes;
    case SpriteShape::Arrow:
    case SpriteShape::Heart:
    case SpriteShape::Star:
    case SpriteShape::Tag:
    case SpriteShape::Bomb:
      return kIconShapes;
    default:
      return kSoftShapes;  // solid, blob, soft, and any kind the shader does not know, which it draws solid
  }
}

namespace {
// The kind travels as a float in shape.x, so it is clamped before rounding; both limits fall to
// the soft family.
unsigned FamilyOfKind(float kind) {
  return FamilyOf(static_cast<SpriteShape>(static_cast<int>(std::lround(std::clamp(kind, -1.f, 64.f)))));
}
}  // namespace

void QuadBatch::Add(const Vector3 corners[4], Vector2 uv0, Vector2 uv1, const Color& color, const Vector4& shape,
                    const FontAtlas* atlas) {
  // Only the last run is compared, so atlases A, B, A give three runs.
  if (runs.empty() || runs.back().atlas != atlas) runs.push_back(Run{QuadCount(), 0, atlas});
  families |= FamilyOfKind(shape.x);
  const Vector2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
  for (int i = 0; i < 4; ++i) vertices.push_back(QuadVertex{corners[i], uvs[i], color, shape});
  ++runs.back().quadCount;
}

void QuadBatch::Add(const QuadVertex corners[4], const FontAtlas* atlas) {
  if (runs.empty() || runs.back().atlas != atlas) runs.push_back(Run{QuadCount(), 0, atlas});
  // The first corner's kind stands for the whole quad.
  families |= FamilyOfKind(corners[0].shape.x);
  vertices.insert(vertices.end(), corners, corners + 4);
  ++runs.back().quadCount;
}

// The camera matrices, eye and clear colour keep their old values; hasCamera is what marks them
// stale.
void SceneDrawList::Clear() {
  hasCamera = false;
  lights.clear();
  opaque.clear();
  transparent.clear();
  shadows.Clear();
  quads.Clear();
  postWeight = 0.f;
  shake = Vector3(0.f);
}

}  // namespace engine
