/*
 * Builds and measures rotations, and moves, limits and blends vectors and scalars, with glm doing
 * the quaternion and matrix work. Normalized underlies the rotation builders: it returns zero for
 * a vector too short to have a direction, and LookRotation and FromToRotation test for that to
 * fall back to Identity. Clamp01 bounds the blends, and Repeat carries the periodic functions. No
 * state is kept here; the one value carried from call to call is SmoothDamp's velocity, which the
 * caller stores.
 */
#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::math {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(degrees * Deg2Rad, Normalized(axis));
}

Quaternion Euler(const Vector3& d) {
  return AngleAxis(d.y, Up) * AngleAxis(d.x, Right) * AngleAxis(d.z, Forward);
}

// fmod keeps the sign of its input, so -90 gives -90 and then 270. The second test is for tiny
// negatives: adding 360 to them rounds to exactly 360, which must become 0.
static float Wrap360(float degrees) {
  float r = std::fmod(degrees, 360.f);
  if (r < 0) r += 360.f;
  if (r >= 360.f) r -= 360.f;
  return r;
}

Vector3 EulerAngles(const Quaternion& qIn) {
  // R = Ry * Rx * Rz; read x from m[2][1] (row 1 of the z column) and the rest around it.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  const float sx = std::clamp(-m[2][1], -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  // Near a pitch of 90 degrees (from about 89.2) both arguments of these atan2 calls shrink
  // towards zero and y and z turn about the same axis, so only their combination can be read.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold z into y
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 z = Normalized(forward);
  if (z == Vector3(0)) return Identity;
  Vector3 x = glm::cross(up, z);
  // An up parallel to forward gives no sideways axis. World up replaces it, or Right when forward
  // itself is nearly vertical, so the second cross product cannot vanish too.
  if (glm::length(x) < Epsilon) x = glm::cross(std::abs(z.y) < 0.9f ? Up : Right, z);
  x = glm::normalize(x);
  const Vector3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = Normalized(from), b = Normalized(to);
  if (a == Vector3(0) || b == Vector3(0)) return Identity;
  return glm::rotation(a, b);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return glm::slerp(a, b, Clamp01(t));
}

// The step becomes a fraction of the whole angle: 30 degrees allowed out of 90 gives t = 1/3. A
// zero angle returns first, which also avoids dividing by it.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle <= 0.f) return to;
  return glm::slerp(from, to, std::min(1.f, maxDegrees / angle));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, hence the absolute value. The dot is the cosine of half the
  // angle, so the result is doubled; anything closer than about 0.16 degrees reads as 0, which
  // makes RotateTowards finish on its target.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
  return d > 1.f - Epsilon ? 0.f : std::acos(d) * 2.f * Rad2Deg;
}

float Angle(const Vector3& a, const Vector3& b) {
  const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0.f;
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.f, 1.f)) * Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  const float angle = Angle(from, to);
  // Forward to Right about Up is +90, because their cross product points along Up; the reverse
  // order gives -90.
  return glm::dot(axis, glm::cross(from, to)) < 0 ? -angle : angle;
}

Vector3 Normalized(const Vector3& v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : Vector3(0);
}

float Magnitude(const Vector3& v) { return glm::length(v); }
float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  const float len = glm::length(v);
  return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
  const float sq = glm::dot(normal, normal);
  // Dividing by the squared length lets the normal have any length; one that is nearly zero leaves
  // v as it is.
  return sq < Epsilon ? v : v - normal * (glm::dot(v, normal) / sq);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 d = target - current;
  const float len = glm::length(d);
  return len <= maxDelta || len == 0.f ? target : current + d / len * maxDelta;
}

float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }

float MoveTowards(float current, float target, float maxDelta) {
  return std::abs(target - current) <= maxDelta ? target : current + (target > current ? maxDelta : -maxDelta);
}

// floor rounds down for negatives too, so Repeat(-1, 360) is 359. The clamp catches rounding that
// lands just outside the range.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
// With length 3, t = 4 repeats to 4 within 6, lies 1 from the middle and gives 2, on the way back
// down.
float PingPong(float t, float length) { return length - std::abs(Repeat(t, length * 2.f) - length); }

float DeltaAngle(float current, float target) {
  // From 350 to 10 the difference of -340 repeats to 20; from 10 to 350 it is 340, which becomes
  // -20.
  float d = Repeat(target - current, 360.f);
  return d > 180.f ? d - 360.f : d;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  // Critically damped spring (Game Programming Gems 4, 1.10).
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * deltaTime;
  const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = maxSpeed * smoothTime;
  // Limiting the distance the spring sees is what limits the speed; the spring then aims at
  // clampedTarget, not at the real target.
  const float change = Clamp(current - target, -maxChange, maxChange);
  const float clampedTarget = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float result = clampedTarget + (change + temp) * exp;
  if ((target - current > 0.f) == (result > target)) {  // never overshoot
    result = target;
    velocity = deltaTime > 0 ? (result - target) / deltaTime : 0.f;
  }
  return result;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
Color Lerp(const Color& a, const Color& b, float t) { return a + (b - a) * Clamp01(t); }

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  return glm::translate(Matrix4x4(1.f), position) * glm::mat4_cast(rotation) * glm::scale(Matrix4x4(1.f), scale);
}

}  // namespace engine::math
