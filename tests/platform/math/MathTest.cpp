/*
 * Pins down the conventions of the rotation helpers, the angle measures and the damped approach to
 * a target. Rotations are mostly compared by what they do to a vector, because a quaternion and
 * its negative are the same rotation and would differ when compared by component.
 */
#include <gtest/gtest.h>

#include "platform/math/Math.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(MathTest, EulerTurnsAboutZThenXThenY) {
  // Positive yaw turns forward towards +x (right), positive pitch tips forward down.
  ExpectNear(math::Euler(0, 90, 0) * math::Forward, {1, 0, 0});
  ExpectNear(math::Euler(90, 0, 0) * math::Forward, {0, -1, 0});
  ExpectNear(math::Euler(0, 0, 90) * math::Right, {0, 1, 0});
  // The order matters: roll first, then pitch, then yaw.
  const Quaternion q = math::Euler(30, 40, 50);
  // Products apply from right to left, so the roll about Forward acts first.
  const Quaternion composed = math::AngleAxis(40, math::Up) * math::AngleAxis(30, math::Right) * math::AngleAxis(50, math::Forward);
  ExpectNear(q * Vector3(1, 2, 3), composed * Vector3(1, 2, 3));
}

TEST(MathTest, EulerAnglesRoundTrip) {
  for (const Vector3& e : {Vector3(10, 20, 30), Vector3(80, 350, 5), Vector3(0, 180, 0), Vector3(330, 45, 270)}) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    const Vector3 back = math::EulerAngles(math::Euler(e));
    ExpectNear(math::Euler(back) * Vector3(1, 2, 3), math::Euler(e) * Vector3(1, 2, 3));
    // Angles come back in the range they went in with: a pitch of 330 must not return as -30.
    ExpectNear(back, e, 1e-2f);
  }
}

TEST(MathTest, LookRotationTurnsForwardToTheDirection) {
  // The last direction is almost straight down, where world up gives hardly any sideways hint.
  for (const Vector3& d : {Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(1, 1, 1), Vector3(0, -1, 0.001f)}) {
    ExpectNear(math::LookRotation(d) * math::Forward, math::Normalized(d));
  }
  // Up stays as close to world up as the direction allows.
  ExpectNear(math::LookRotation({1, 0, 0}) * math::Up, {0, 1, 0});
  // A zero vector has no direction, so the result falls back to no rotation.
  EXPECT_EQ(math::LookRotation(Vector3(0)), math::Identity);
}

TEST(MathTest, AnglesFromToAndDeltas) {
  EXPECT_NEAR(math::Angle(Vector3(1, 0, 0), Vector3(0, 0, 1)), 90.f, 1e-3f);
  EXPECT_EQ(math::Angle(Vector3(0), Vector3(0, 0, 1)), 0.f);
  EXPECT_NEAR(math::Angle(math::Identity, math::Euler(0, 30, 0)), 30.f, 1e-3f);
  ExpectNear(math::FromToRotation({0, 0, 1}, {0, 1, 0}) * Vector3(0, 0, 1), {0, 1, 0});
  // The short way across 360 is taken: 350 to 10 is 20, not -340.
  EXPECT_NEAR(math::DeltaAngle(350, 10), 20.f, 1e-4f);
  EXPECT_NEAR(math::DeltaAngle(10, 350), -20.f, 1e-4f);
  EXPECT_NEAR(math::SignedAngle({0, 0, 1}, {1, 0, 0}, math::Up), 90.f, 1e-3f);
}

TEST(MathTest, SmoothDampConvergesWithoutOvershoot) {
  // The velocity is passed by reference and carries over between calls, so it must outlive the
  // loop body.
  float value = 0, velocity = 0;
  float previous = 0;
  // 300 steps of 1/60 s are 5 s, over 16 times the smoothing time of 0.3.
  for (int i = 0; i < 300; ++i) {
    value = math::SmoothDamp(value, 10.f, velocity, 0.3f, 1.f / 60.f);
    EXPECT_GE(value, previous);
    EXPECT_LE(value, 10.f);
    previous = value;
  }
  EXPECT_NEAR(value, 10.f, 1e-3f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
