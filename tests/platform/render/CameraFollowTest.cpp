/*
 * Drives a camera follower frame by frame in a headless runtime and checks where it ends up. The
 * fixture builds a target and a camera that starts far from it; each test moves the target first
 * and then steps the runtime, so a step always works on the newest target position. The first step
 * snaps the camera to target plus offset, and later steps ease towards that goal, which is why
 * tests spend one step on the snap before they measure easing. Frame-rate independence is tested
 * apart from the fixture, with a new runtime for each rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/CameraFollow.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

constexpr float kSmoothTime = 0.3f;
// Above and behind the target, with no x part, so in these tests the camera's goal x equals the
// target's x.
const Vector3 kOffset{0.f, 12.f, -9.f};

class CameraFollowTest : public ::testing::Test {
 protected:
  CameraFollowTest()
      : target(runtime.CreateGameObject("Soldier").transform()),
        camera(runtime.CreateGameObject("Main Camera")),
        follow(camera.AddComponent<CameraFollow>()) {
    // Far from any goal used below, so a first frame that eased instead of snapping would miss by
    // many units. The tilt is not the default rotation, so a follower that overwrote it would be
    // noticed.
    camera.transform().SetPosition({50.f, 50.f, 50.f});
    camera.transform().SetRotation(math::Euler(48.f, 0.f, 0.f));
    follow.SetTarget(&target);
    follow.SetOffset(kOffset);
    follow.SetSmoothTime(kSmoothTime);
  }

  Vector3 CameraPosition() const { return camera.transform().Position(); }

  // Moves the target along path(t) and steps frames of dt until `seconds` have passed.
  void Run(float seconds, float dt, const std::function<Vector3(float)>& path, float& clock) {
    // Rounded, not truncated: 0.5 s at 1/60 s may divide to slightly less than 30 in floats, and a
    // plain cast would then drop a frame.
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) {
      // The clock belongs to the caller, so successive calls continue along the same path. It
      // advances before the move, so each frame sees the target where it stands at the frame's
      // end.
      clock += dt;
      target.SetPosition(path(clock));
      runtime.Step(dt);
    }
  }

  // Must stay the first member: the references below are initialised in declaration order from
  // objects that this runtime creates.
  Runtime runtime;
  Transform& target;
  GameObject& camera;
  CameraFollow& follow;
};

TEST_F(CameraFollowTest, SnapsOntoTheTargetOnItsFirstFrameAndKeepsItsOwnRotation) {
  target.SetPosition({3.f, 0.f, 5.f});
  const Quaternion tilt = camera.transform().Rotation();
  runtime.Step(1.f / 60.f);
  const Vector3 p = CameraPosition();
  EXPECT_NEAR(glm::length(p - (Vector3{3.f, 0.f, 5.f} + kOffset)), 0.f, 1e-5f) << p.x << " " << p.y << " " << p.z;
  // The leap from (50, 50, 50) must not count as motion, or the next frames would start with a
  // huge velocity.
  EXPECT_NEAR(glm::length(follow.Velocity()), 0.f, 1e-6f);
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(camera.transform().Rotation(), tilt)), 1.f, 1e-6f);

  // From then on it eases: a jump of the target is not followed at once.
  target.SetPosition({13.f, 0.f, 5.f});
  // The goal is now 10 units away in x. One frame must cover some of that, but less than a tenth.
  runtime.Step(1.f / 60.f);
  EXPECT_GT(CameraPosition().x, 3.f);
  EXPECT_LT(CameraPosition().x, 4.f);
  EXPECT_NEAR(std::abs(glm::dot(camera.transform().Rotation(), tilt)), 1.f, 1e-6f);
}

TEST_F(CameraFollowTest, TrailsAMovingTargetAndSettlesOnItWithoutOvershoot) {
  // Walks +x at 5 units/s for 1.5 s, then stands.
  const auto path = [](float t) { return Vector3{5.f * std::min(t, 1.5f), 0.f, 2.f}; };
  float clock = 0.f;
  target.SetPosition(path(0.f));
  runtime.Step(1.f / 60.f);  // the snap
  float last = CameraPosition().x;
  // Any time past 1.5 s gives the resting place, here x = 5 * 1.5 = 7.5.
  const float finalX = path(10.f).x + kOffset.x;
  bool trailed = false;
  // Four seconds: 1.5 s of walking, then 2.5 s of standing, more than eight smooth times in which
  // to settle.
  for (int frame = 0; frame < 4 * 60; ++frame) {
    // A duration equal to dt makes Run step exactly one frame, so the checks below see every
    // frame.
    Run(1.f / 60.f, 1.f / 60.f, path, clock);
    const Vector3 p = CameraPosition();
    const float goalX = target.Position().x + kOffset.x;
    ASSERT_GE(p.x, last - 1e-5f) << "moved backwards at frame " << frame;
    ASSERT_LE(p.x, goalX + 1e-4f) << "passed the target at frame " << frame;
    ASSERT_NEAR(p.y, kOffset.y, 1e-4f);
    ASSERT_NEAR(p.z, 2.f + kOffset.z, 1e-4f);
    // Without this a rigid camera would pass every check in the loop, since it never moves back or
    // passes its goal.
    if (clock < 1.5f && goalX - p.x > 0.5f) trailed = true;
    last = p.x;
  }
  EXPECT_TRUE(trailed) << "the camera followed rigidly instead of easing";
  EXPECT_NEAR(CameraPosition().x, finalX, 1e-2f);
  EXPECT_NEAR(follow.Velocity().x, 0.f, 1e-2f);
}

TEST(CameraFollowRateTest, OneSecondEndsInTheSamePlaceAtThirtyAndAtOneHundredTwentyFramesPerSecond) {
  struct Case {
    const char* name;
    std::function<Vector3(float)> path;
    float tolerance;
  };
  // The turns fall on whole frames at both rates: 0.5 s is frame 15 or 60, and 0.4 s is frame 12
  // or 48.
  const std::vector<Case> cases = {
      // Straight runs that turn on frame boundaries of both rates: only rounding may differ.
      {"walk and stop", [](float t) { return Vector3{6.f * std::min(t, 0.5f), 0.f, 0.f}; }, 1e-4f},
      {"walk, turn, walk", [](float t) {
         // The second leg starts at x = 4 * 0.4 = 1.6, where the first one ends, so the path has
         // no jump.
         return t < 0.4f ? Vector3{4.f * t, 0.f, 0.f} : Vector3{1.6f, 0.f, 3.f * (t - 0.4f)};
       }, 1e-4f},
      // A circle, sampled coarser at 30 frames per second.
      {"circle", [](float t) { return Vector3{4.f * std::cos(2.f * t), 0.f, 4.f * std::sin(2.f * t)}; }, 2e-2f},
  };
  for (const Case& c : cases) {
    // Filled in the order of the rates: index 0 is 30 frames per second, index 1 is 120.
    std::vector<Vector3> ends;
    for (const float fps : {30.f, 120.f}) {
      Runtime runtime;
      Transform& target = runtime.CreateGameObject("Soldier").transform();
      CameraFollow& follow = runtime.CreateGameObject("Main Camera").AddComponent<CameraFollow>();
      follow.SetTarget(&target);
      follow.SetOffset(kOffset);
      follow.SetSmoothTime(kSmoothTime);
      target.SetPosition(c.path(0.f));
      // A step of no length uses up the snap, so both rates ease from the same state.
      runtime.Step(0.f);  // the snap, at time 0
      const float dt = 1.f / fps;
      for (int i = 1; i <= static_cast<int>(fps); ++i) {
        // Computed from the frame number instead of by adding dt up, so rounding does not pile up
        // over 120 frames.
        target.SetPosition(c.path(static_cast<float>(i) * dt));
        runtime.Step(dt);
      }
      ends.push_back(follow.transform().Position());
    }
    EXPECT_NEAR(glm::length(ends[0] - ends[1]), 0.f, c.tolerance) << c.name;
    // Not trivially equal because both sit on the target: the camera is still catching up.
    EXPECT_GT(glm::length(ends[1] - (c.path(1.f) + kOffset)), 0.05f) << c.name;
  }
}

TEST_F(CameraFollowTest, AMissingOrDestroyedTargetLeavesTheCameraWhereItIs) {
  target.SetPosition({0.f, 0.f, 0.f});
  runtime.Step(1.f / 60.f);
  float clock = 0.f;
  Run(0.5f, 1.f / 60.f, [](float t) { return Vector3{8.f * t, 0.f, 0.f}; }, clock);
  ASSERT_GT(glm::length(follow.Velocity()), 1.f);  // in motion when the target goes

  runtime.Destroy(target.gameObject());
  runtime.Step(1.f / 60.f);  // the destruction takes effect at the end of this frame
  // Taken after the frame that destroys the target, because the camera may still move during that
  // one. The fixture's target reference must not be used from here on.
  const Vector3 left = CameraPosition();
  runtime.StepFrames(120);
  EXPECT_EQ(follow.Target(), nullptr);
  EXPECT_NEAR(glm::length(CameraPosition() - left), 0.f, 1e-6f);

  // A camera that never had a target does not move either.
  GameObject& lone = runtime.CreateGameObject("Second Camera");
  // Away from the origin, so that a camera treating a missing target as the point zero would be
  // seen to move.
  lone.transform().SetPosition({1.f, 2.f, 3.f});
  lone.AddComponent<CameraFollow>();
  runtime.StepFrames(30);
  EXPECT_NEAR(glm::length(lone.transform().Position() - Vector3{1.f, 2.f, 3.f}), 0.f, 1e-6f);
}

TEST_F(CameraFollowTest, NoSmoothingFollowsRigidlyAndAPausedFrameChangesNothing) {
  target.SetPosition({0.f, 0.f, 0.f});
  runtime.Step(1.f / 60.f);
  // Zero, negative and NaN all have to mean no smoothing. NaN fails every ordered comparison, so a
  // test such as "<= 0" alone would let it through into the easing.
  for (const float smoothTime : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()}) {
    follow.SetSmoothTime(smoothTime);
    // The target moves on each turn, so the position left by the previous turn cannot satisfy the
    // check.
    target.SetPosition(target.Position() + Vector3{3.f, 0.f, 1.f});
    runtime.Step(1.f / 60.f);
    EXPECT_NEAR(glm::length(CameraPosition() - (target.Position() + kOffset)), 0.f, 1e-5f) << smoothTime;
  }

  follow.SetSmoothTime(kSmoothTime);
  target.SetPosition(target.Position() + Vector3{5.f, 0.f, 0.f});
  // The 5 unit gap is opened before time stops, so a camera that still eased while paused would
  // visibly move.
  runtime.time().SetTimeScale(0.f);
  const Vector3 before = CameraPosition();
  runtime.StepFrames(10);
  EXPECT_NEAR(glm::length(CameraPosition() - before), 0.f, 1e-6f);
  runtime.time().SetTimeScale(1.f);
  runtime.StepFrames(240);
  EXPECT_NEAR(glm::length(CameraPosition() - (target.Position() + kOffset)), 0.f, 1e-3f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
