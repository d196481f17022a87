#pragma once

// How a frame's lights reach the mesh shaders. Lighting per pixel is what a software rasteriser pays
// for, so only point lights are lit there (their pools of light fall across big faces, which a
// per-vertex light would miss), a few of them, the count fixed per shader variant. Directional lights,
// and point lights past that few, are lit per vertex, which on flat faces is the same. The first
// directional light is the key light, the one that gives a specular highlight.

#include <array>
#include <vector>

#include "platform/render/DrawList.h"

namespace engine {

struct LightSet {
  static constexpr int kMaxLights = 8;           // of every kind; the rest of a frame's go unlit
  static constexpr int kMaxPixelPointLights = 4;

  std::array<LightData, kMaxLights> vertexLights{};
  int vertexLightCount = 0;
  std::array<LightData, kMaxPixelPointLights> pixelLights{};  // point lights only
  int pixelLightCount = 0;
  bool hasKey = false;
  Vector3 keyDirection{0.f, 1.f, 0.f};  // towards the key light
  Color keyColor{0.f};

  // The lights in scene order, the first kMaxLights of them; a frame without any gets a soft sun, so
  // shapes still read as solid.
  static LightSet Split(const std::vector<LightData>& lights);
};

}  // namespace engine
