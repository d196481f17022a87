#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace game {

// Launch arithmetic for a body under the physics world's gravity: the speed at a fixed elevation that
// makes a parabola pass through a target, and the velocity vector for it. Gravity is read on every
// call, so a test or a level that changes it is honoured at once.
class ProjectileUtils : public engine::Component {
  GRENADIER_OBJECT(ProjectileUtils, engine::Component)

 public:
  // Launch speed at `angle` degrees above the horizontal; 0 when no arc at that angle reaches `end`
  // (the target lies on or above the line of sight, the points coincide, or gravity is not downwards).
  static float CalculateSpeedFromAngle(const engine::Vector3& start, const engine::Vector3& end, float angle);
  // Velocity of that speed and elevation, pointing horizontally from start towards end.
  static engine::Vector3 ConvertSpeedToVector3(const engine::Vector3& start, const engine::Vector3& end, float speed,
                                               float angle);
  static engine::Vector3 GetVelocity(const engine::Vector3& start, const engine::Vector3& end, float angle);
};

}  // namespace game
