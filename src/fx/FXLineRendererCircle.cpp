/*
 * Lays a ring of evenly spaced points in the object's local x-z plane. Enabling the component and
 * each setter redraw it through Regenerate, whereas a direct write to a field shows only at the
 * next such call.
 */
#include "fx/FXLineRendererCircle.h"

#include <cmath>

#include "platform/object/Reflection.h"
#include "platform/render/LineRenderer.h"

namespace game {

GRENADIER_REFLECT(FXLineRendererCircle) {
  type.Field("vertexCount", &FXLineRendererCircle::vertexCount)
      .Field("lineWidth", &FXLineRendererCircle::lineWidth)
      .Field("radius", &FXLineRendererCircle::radius);
}

engine::LineRenderer* FXLineRendererCircle::LineRenderer() {
  if (!lineRenderer) lineRenderer = engine::Ref<engine::LineRenderer>(GetComponent<engine::LineRenderer>());
  return lineRenderer.Get();
}

void FXLineRendererCircle::OnEnable() {
  if (engine::LineRenderer* line = LineRenderer()) {
    // The loop joins the last point to the first, so Regenerate does not repeat the starting
    // point.
    line->SetLoop(true);
    line->SetUseWorldSpace(false);
  }
  Regenerate();
}

void FXLineRendererCircle::SetVertexCount(int value) {
  vertexCount = value;
  Regenerate();
}

void FXLineRendererCircle::SetLineWitdh(float value) {
  lineWidth = value;
  Regenerate();
}

void FXLineRendererCircle::SetRadius(float value) {
  radius = value;
  Regenerate();
}

void FXLineRendererCircle::Regenerate() {
  engine::LineRenderer* line = LineRenderer();
  if (!line) return;
  line->SetWidthMultiplier(lineWidth);
  line->SetPositionCount(vertexCount);
  // The test avoids a division by zero when there are no vertices.
  const float step = vertexCount > 0 ? 2.f * 3.14159265f / static_cast<float>(vertexCount) : 0.f;
  float a = 0.f;
  for (int i = 0; i < line->PositionCount(); ++i) {
    // Four vertices at radius 2 give a step of a quarter turn and the points (2, 0, 0), (0, 0, 2),
    // (-2, 0, 0) and (0, 0, -2), up to rounding.
    line->SetPosition(i, {radius * std::cos(a), 0.f, radius * std::sin(a)});
    a += step;
  }
}

}  // namespace game
