/*
 * Converts 2D vectors to and from polar form and treats them as numeric ranges. SetMag and SetRad
 * rebuild the vector from cosine and sine after reading the part they keep, while SetRadMag
 * replaces both parts.
 */
#include "core/VectorUtils.h"

#include <cmath>

#include "platform/runtime/Runtime.h"

namespace game {

namespace math = engine::math;

float VectorUtils::GetRad(const engine::Vector2& v) {
  return std::atan2(v.y, v.x);
}

float VectorUtils::GetDeg(const engine::Vector2& v) {
  return GetRad(v) * math::Rad2Deg;
}

// mag must not be negative: every length would exceed it, and SetMag would then point v the
// opposite way.
void VectorUtils::ClampMag(engine::Vector2& v, float mag) {
  float length = glm::length(v);
  if (length < 0.f)
    length = 0.f;
  else if (length > mag)
    length = mag;
  SetMag(v, length);
}

void VectorUtils::SetMag(engine::Vector2& v, float mag) {
  const float a = std::atan2(v.y, v.x);
  v = {std::cos(a) * mag, std::sin(a) * mag};
}

void VectorUtils::SetRad(engine::Vector2& v, float rad) {
  // A zero vector has length 0 and so stays zero whatever the angle.
  const float m = glm::length(v);
  v = {m * std::cos(rad), m * std::sin(rad)};
}

void VectorUtils::SetDeg(engine::Vector2& v, float deg) {
  SetRad(v, deg * math::Deg2Rad);
}

void VectorUtils::SetRadMag(engine::Vector2& v, float rad, float mag) {
  v = {std::cos(rad) * mag, std::sin(rad) * mag};
}

float VectorUtils::Random(const engine::Vector2& v) {
  return engine::Runtime::Current().random().Range(v.x, v.y);
}

int VectorUtils::Random(const engine::Vector2Int& v) {
  // The integer Range leaves out its upper end, so the + 1 makes v.y reachable: (1, 3) draws 1, 2
  // or 3.
  return engine::Runtime::Current().random().Range(v.x, v.y + 1);
}

float VectorUtils::PercentOf(const engine::Vector2& v, float value) {
  return (value - v.x) / (v.y - v.x);
}

float VectorUtils::PercentBy(const engine::Vector2& v, float percent) {
  // The inverse of PercentOf: in the range (10, 20), 0.25 gives 12.5.
  return v.x + (v.y - v.x) * percent;
}

engine::Quaternion VectorUtils::ToQuaternion(const engine::Vector3& v) {
  return math::Euler(v);
}

}  // namespace game
