#pragma once

// Conversions between the engine's glm types and Bullet's, in one place: the physics code converts
// at its boundary with Bullet and nowhere else. Internal to src/platform/physics (it includes Bullet).

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include "platform/math/Math.h"

namespace engine {

// The smallest size a shape is given, so a zero size never reaches Bullet.
constexpr float kMinExtent = 1e-4f;

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

}  // namespace engine
