/*
 * Looks up the line and its renderer once in Start, then Update pushes the points to the line and
 * derives the texture tiling from the first two.
 */
#include "fx/LineRendererDottedLIne.h"

#include <cmath>

#include "platform/object/Reflection.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"

namespace game {

GRENADIER_REFLECT(LineRendererDottedLIne) { type.Field("positions", &LineRendererDottedLIne::positions); }

void LineRendererDottedLIne::Start() {
  lR = engine::Ref<engine::LineRenderer>(GetComponent<engine::LineRenderer>());
  rend = engine::Ref<engine::Renderer>(GetComponent<engine::Renderer>());
}

void LineRendererDottedLIne::Update() {
  if (engine::LineRenderer* line = lR.Get())
    for (size_t i = 0; i < positions.size(); ++i)
      line->SetPosition(static_cast<int>(i), {positions[i].x, positions[i].y, 0.f});
  // With fewer than two points there is no segment to measure, and the last texture scale stays.
  if (positions.size() < 2) return;
  engine::Renderer* renderer = rend.Get();
  engine::Material* material = renderer ? renderer->material() : nullptr;
  if (!material) return;
  // The fraction is cut off, so a segment of length 3.7 tiles 3 times.
  const float d = std::trunc(glm::distance(positions[0], positions[1]));
  material->SetMainTextureScale({d, 1.f});
}

}  // namespace game
