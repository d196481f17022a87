#pragma once

#include <cstdint>
#include <random>

#include "platform/math/Math.h"

namespace engine {

// The engine's one seeded random source. Draws are built from the raw generator output, not from the
// standard library's distributions, so a seed gives the same game on every platform.
class Random {
 public:
  explicit Random(std::uint32_t seed = 1) : engine_(seed) {}
  void Seed(std::uint32_t seed) { engine_.seed(seed); }

  float Value();                          // [0, 1], both ends included
  float Range(float min, float max);      // [min, max], both ends included
  int Range(int min, int maxExclusive);   // [min, maxExclusive); min when the range is empty
  Vector3 InsideUnitSphere();
  Vector3 OnUnitSphere();
  Vector2 InsideUnitCircle();

 private:
  double Unit();  // [0, 1)
  std::mt19937 engine_;
};

}  // namespace engine
