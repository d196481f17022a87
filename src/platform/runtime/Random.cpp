#include "platform/runtime/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {

double Random::Unit() { return engine_() / 4294967296.0; }

float Random::Value() { return static_cast<float>(engine_() / 4294967295.0); }

float Random::Range(float min, float max) {
  // At a draw of 1 the sum can round one step past max; the ends are the bounds.
  const float v = min + (max - min) * Value();
  return min <= max ? std::clamp(v, min, max) : std::clamp(v, max, min);
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(Unit() * static_cast<double>(span)));
}

Vector3 Random::InsideUnitSphere() {
  // Direction uniform on the sphere, radius by the cube root so the volume is filled evenly.
  const Vector3 direction = OnUnitSphere();
  return direction * static_cast<float>(std::cbrt(Unit()));
}

Vector3 Random::OnUnitSphere() {
  const double z = 2.0 * Unit() - 1.0;
  const double angle = 2.0 * 3.14159265358979323846 * Unit();
  const double r = std::sqrt(1.0 - z * z);
  return {static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)), static_cast<float>(z)};
}

Vector2 Random::InsideUnitCircle() {
  const double angle = 2.0 * 3.14159265358979323846 * Unit();
  const double r = std::sqrt(Unit());
  return {static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle))};
}

}  // namespace engine
