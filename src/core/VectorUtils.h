#pragma once

#include "platform/math/Math.h"

namespace game {

// Operations on 2-float vectors used as polar vectors (radians unless the name says degrees) or as
// ranges (low end in x, high end in y). The Set and Clamp operations change their vector in place.
class VectorUtils {
 public:
  static float GetRad(const engine::Vector2& v);
  static float GetDeg(const engine::Vector2& v);
  // Length clamped to 0..mag, direction kept.
  static void ClampMag(engine::Vector2& v, float mag);
  // Length set to mag along v's angle (the zero vector's angle is 0).
  static void SetMag(engine::Vector2& v, float mag);
  static void SetRad(engine::Vector2& v, float rad);
  static void SetDeg(engine::Vector2& v, float deg);
  static void SetRadMag(engine::Vector2& v, float rad, float mag);

  // Uniform in [v.x, v.y], both ends included.
  static float Random(const engine::Vector2& v);
  static int Random(const engine::Vector2Int& v);
  // Where value lies in the range as a fraction, not clamped (an empty range divides by zero).
  static float PercentOf(const engine::Vector2& v, float value);
  static float PercentBy(const engine::Vector2& v, float percent);

  // The rotation for Euler angles in degrees.
  static engine::Quaternion ToQuaternion(const engine::Vector3& v);

  VectorUtils() = delete;
};

}  // namespace game
