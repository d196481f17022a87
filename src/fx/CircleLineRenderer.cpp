/*
 * Builds a closed ring of points for the line renderer on its object. The setters and Update all
 * go through SetRadius, which rebuilds points, width and material together, so the three stay in
 * step. drawn and drawnRadius record the last radius handed to a renderer, and Update compares
 * against them to catch direct writes to the radius.
 */
#include "fx/CircleLineRenderer.h"

#include <cmath>

#include "platform/object/Reflection.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"

namespace game {

GRENADIER_REFLECT(CircleLineRenderer) {
  type.Field("radius", &CircleLineRenderer::radius)
      .Field("lineWidth", &CircleLineRenderer::lineWidth)
      .Field("isDotted", &CircleLineRenderer::isDotted)
      .Field("plainMaterial", &CircleLineRenderer::plainMaterial)
      .Field("dottedMaterial", &CircleLineRenderer::dottedMaterial)
      .Field("s", &CircleLineRenderer::s);
}

int CircleLineRenderer::SegmentCount(float r) {
  // A chord's midpoint lies 0.01 inside the circle when the cosine of half its angle is c, and the
  // double-angle formula turns that into the full angle. For r = 2, c is 0.995, the angle about
  // 0.2001 and the quotient about 31.4, so 32 segments.
  const double c = 1.0 - 0.01 / static_cast<double>(r);
  const double chord = std::acos(2.0 * c * c - 1.0);
  const double n = std::ceil(2.0 * 3.14159265358979323846 / chord);
  // A very large radius rounds the angle to 0 and makes n infinite, and the negated test also
  // catches NaN. Both must be caught before the cast, which is undefined for such values.
  return n >= MAX_SEGMENTS || !(chord > 0.0) ? MAX_SEGMENTS : static_cast<int>(n);
}

engine::LineRenderer* CircleLineRenderer::Line() {
  if (!lineRenderer) lineRenderer = engine::Ref<engine::LineRenderer>(GetComponent<engine::LineRenderer>());
  return lineRenderer.Get();
}

void CircleLineRenderer::Start() {
  if (engine::LineRenderer* line = Line()) {
    line->SetUseWorldSpace(false);
    line->SetNumCapVertices(NUM_CAP_VERTICES);
  }
  SetRadius(radius);
}

void CircleLineRenderer::Update() {
  // drawn stays false until a line renderer is found, so a renderer added later is picked up here.
  if (!drawn || radius != drawnRadius) SetRadius(radius);
}

void CircleLineRenderer::SetRadius(float pRadius) {
  radius = pRadius;
  engine::LineRenderer* line = Line();
  if (!line) return;
  // Recorded before the check for a hidden ring, so a small radius does not cause a rebuild every
  // frame.
  drawn = true;
  drawnRadius = pRadius;
  if (!(pRadius > 0.1f) || !std::isfinite(pRadius)) {
    line->SetPositionCount(0);
    return;
  }
  const float w = isDotted ? lineWidth * DOTTED_LINE_TICKNESS_RATIO : lineWidth;
  line->SetStartWidth(w);
  line->SetEndWidth(w);

  const int n = SegmentCount(pRadius);
  // The extra point at 360 degrees falls on the first one and closes the ring.
  line->SetPositionCount(n + 1);
  for (int i = 0; i <= n; ++i) {
    const float alpha = 360.f / static_cast<float>(n) * static_cast<float>(i) * (3.14159265f / 180.f);
    line->SetPosition(i, {pRadius * std::cos(alpha), pRadius * std::sin(alpha), 0.f});
  }

  line->SetMaterial((isDotted ? dottedMaterial : plainMaterial).Get());
  if (engine::Material* material = line->material())
    material->SetMainTextureScale(isDotted ? engine::Vector2(s, 1.f) : engine::Vector2(1.f, 1.f));
}

void CircleLineRenderer::SetWidth(float pWidth) {
  lineWidth = pWidth;
  SetRadius(radius);
}

void CircleLineRenderer::SetIsDotted(bool pIsDotted) {
  if (pIsDotted == isDotted) return;
  isDotted = pIsDotted;
  SetRadius(radius);
}

}  // namespace game
