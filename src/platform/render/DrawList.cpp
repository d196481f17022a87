#include "platform/render/DrawList.h"

#include <cmath>

namespace engine {

int MeshKey::CellsFor(float extent) {
  int cells = 1;
  while (cells < kMaxCells && extent > kCellSize * static_cast<float>(cells)) cells *= 2;
  return cells;
}

void QuadBatch::Add(const Vector3 corners[4], Vector2 uv0, Vector2 uv1, const Color& color, const Vector4& shape,
                    const FontAtlas* atlas) {
  if (runs.empty() || runs.back().atlas != atlas) runs.push_back(Run{QuadCount(), 0, atlas});
  const Vector2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
  for (int i = 0; i < 4; ++i) vertices.push_back(QuadVertex{corners[i], uvs[i], color, shape});
  ++runs.back().quadCount;
}

void QuadBatch::Add(const QuadVertex corners[4], const FontAtlas* atlas) {
  if (runs.empty() || runs.back().atlas != atlas) runs.push_back(Run{QuadCount(), 0, atlas});
  vertices.insert(vertices.end(), corners, corners + 4);
  ++runs.back().quadCount;
}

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
