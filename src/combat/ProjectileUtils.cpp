/*
 * Works out launch velocities in static functions that store nothing. GetVelocity passes the speed
 * from CalculateSpeedFromAngle to ConvertSpeedToVector3 with the same angle.
 */
#include "combat/ProjectileUtils.h"

#include <cmath>

#include "platform/object/Reflection.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(ProjectileUtils) {}

float ProjectileUtils::CalculateSpeedFromAngle(const engine::Vector3& start, const engine::Vector3& end, float angle) {
  const float d = glm::length(engine::Vector2(end.x - start.x, end.z - start.z));
  const float g = engine::Runtime::Current().physics().Gravity().y;
  const float theta = angle * engine::math::Deg2Rad;
  const float c = std::cos(theta);
  const float t = std::tan(theta);
  const float h = end.y - start.y;
  // Downward gravity and a target below the aiming line make both g and h - d * t negative, so the
  // quotient is positive. With g = -10, d = 10, h = 0 and 45 degrees it is -1000 / -10 = 100, a
  // speed of 10.
  const float squared = d * (d * g) / (c * (c + c) * (h - d * t));
  // Also false for a quotient that is not a number (coinciding points).
  if (!(squared > 0.f)) return 0.f;
  return std::sqrt(squared);
}

engine::Vector3 ProjectileUtils::ConvertSpeedToVector3(const engine::Vector3& start, const engine::Vector3& end,
                                                       float speed, float angle) {
  const engine::Vector3 u = engine::math::Normalized(engine::Vector3(end.x, 0.f, end.z) - engine::Vector3(start.x, 0.f, start.z));
  // Applied right to left: the tilt about Forward raises the Right axis by angle, then the turn
  // brings it onto the bearing u. Swapped, the tilt would use a fixed world axis whatever the
  // bearing.
  const engine::Quaternion q = engine::math::FromToRotation(engine::math::Right, u) *
                               engine::math::AngleAxis(angle, engine::math::Forward);
  return q * engine::Vector3(speed, 0.f, 0.f);
}

engine::Vector3 ProjectileUtils::GetVelocity(const engine::Vector3& start, const engine::Vector3& end, float angle) {
  return ConvertSpeedToVector3(start, end, CalculateSpeedFromAngle(start, end, angle), angle);
}

}  // namespace game
