/*
 * Sorts a frame's lights into per-pixel and per-vertex arrays in one pass. Six point lights, for
 * example, fill the four pixel slots and leave two for the vertices.
 */
#include "platform/render/LightSet.h"

namespace engine {

namespace {
LightData DefaultSun() {
  LightData sun;
  sun.directional = true;
  sun.direction = glm::normalize(Vector3(0.3f, -1.f, 0.5f));
  sun.color = Color(0.9f, 0.9f, 0.85f, 1.f);
  return sun;
}
}  // namespace

LightSet LightSet::Split(const std::vector<LightData>& lights) {
  LightSet set;
  int taken = 0;
  auto place = [&set](LightData light) {
    if (light.directional)
      light.direction = glm::length(light.direction) > 1e-6f ? glm::normalize(light.direction) : Vector3(0.f, -1.f, 0.f);
    if (light.directional && !set.hasKey) {
      set.hasKey = true;
      // Negated because a light's direction is the way it travels.
      set.keyDirection = -light.direction;
      set.keyColor = light.color;
    }
    // Split places at most kMaxLights lights, so vertexLights cannot overflow even if it takes
    // them all.
    if (!light.directional && set.pixelLightCount < kMaxPixelPointLights)
      set.pixelLights[static_cast<size_t>(set.pixelLightCount++)] = light;
    else
      set.vertexLights[static_cast<size_t>(set.vertexLightCount++)] = light;
  };
  for (const LightData& light : lights) {
    if (taken++ == kMaxLights) break;
    place(light);
  }
  if (lights.empty()) place(DefaultSun());
  return set;
}

}  // namespace engine
