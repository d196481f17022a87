// Launch arithmetic, checked against the formula's worked numbers and against a body actually flown
// by the physics step; the trajectory preview in its own hand-stepped world; the test range's
// keyboard launcher.

#include <cmath>

#include "combat/Ball.h"
#include "combat/Cannon.h"
#include "combat/CombatTestSupport.h"
#include "combat/ProjectileUtils.h"
#include "combat/Projection.h"
#include "combat/Rotator.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Scene.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector3;

class BallisticsTest : public combat_test::CombatTest {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(BallisticsTest, FortyFiveDegreesOverTenUnitsOnLevelGround) {
  const Vector3 start{0, 0, 0}, end{10, 0, 0};
  // On level ground the squared speed is g * d / sin(2 * angle), here 9.81 * 10 / 1 = 98.1, whose
  // root is 9.905.
  const float speed = ProjectileUtils::CalculateSpeedFromAngle(start, end, 45.f);
  EXPECT_NEAR(speed * speed, 98.1f, 1e-3f);
  EXPECT_NEAR(speed, 9.905f, 1e-3f);
  const Vector3 v = ProjectileUtils::ConvertSpeedToVector3(start, end, speed, 45.f);
  // At 45 degrees the upward part equals the horizontal part, each being speed / sqrt(2).
  EXPECT_NEAR(v.y, glm::length(engine::Vector2(v.x, v.z)), 1e-4f);
  EXPECT_NEAR(v.x, speed / std::sqrt(2.f), 1e-4f);
  EXPECT_NEAR(v.z, 0.f, 1e-5f);
  EXPECT_EQ(ProjectileUtils::GetVelocity(start, end, 45.f), v);
}

TEST_F(BallisticsTest, TargetsNoArcReachesGiveSpeedZeroAndTheZeroVelocity) {
  struct Case {
    const char* what;
    Vector3 start, end;
  };
  // At 45 degrees an arc needs a target whose rise is less than its horizontal distance. The first
  // case has a rise of 10 over 10, the second a rise of 8 over 5, and the last three have no
  // horizontal distance at all.
  const Case cases[] = {
      {"on the line of sight", {0, 0, 0}, {10, 10, 0}},
      {"above the line of sight", {0, 0, 0}, {3, 8, 4}},
      {"straight above", {1, 0, 1}, {1, 5, 1}},
      {"straight below", {1, 5, 1}, {1, 0, 1}},
      {"the same point", {2, 1, 2}, {2, 1, 2}},
  };
  for (const Case& c : cases) {
    const float speed = ProjectileUtils::CalculateSpeedFromAngle(c.start, c.end, 45.f);
    EXPECT_EQ(speed, 0.f) << c.what;
    EXPECT_EQ(ProjectileUtils::ConvertSpeedToVector3(c.start, c.end, speed, 45.f), Vector3(0.f)) << c.what;
  }
}

TEST_F(BallisticsTest, DirectionIgnoresTheTargetsHeightAndFollowsItsBearing) {
  const float s = 7.f;
  // The target is 5 up and 10 along z, yet the launch stays at 45 degrees: the speed is passed in,
  // and the target supplies only the bearing.
  const Vector3 up = ProjectileUtils::ConvertSpeedToVector3({0, 0, 0}, {0, 5, 10}, s, 45.f);
  EXPECT_NEAR(up.x, 0.f, 1e-5f);
  EXPECT_NEAR(up.y, s / std::sqrt(2.f), 1e-5f);
  EXPECT_NEAR(up.z, s / std::sqrt(2.f), 1e-5f);
  // Straight back along -x, where the turn from world right is a half turn.
  const Vector3 back = ProjectileUtils::ConvertSpeedToVector3({0, 0, 0}, {-4, 0, 0}, s, 45.f);
  EXPECT_NEAR(back.x, -s / std::sqrt(2.f), 1e-4f);
  EXPECT_NEAR(back.y, s / std::sqrt(2.f), 1e-4f);
}

TEST_F(BallisticsTest, GravityIsReadOnEveryCall) {
  const float earth = ProjectileUtils::CalculateSpeedFromAngle({0, 0, 0}, {10, 0, 0}, 45.f);
  // The squared speed grows with gravity, so four times the gravity needs twice the speed.
  runtime->physics().SetGravity({0, -9.81f * 4.f, 0});
  EXPECT_NEAR(ProjectileUtils::CalculateSpeedFromAngle({0, 0, 0}, {10, 0, 0}, 45.f), earth * 2.f, 1e-3f);
  // With gravity pointing up no arc comes back down to the target, which counts as unreachable.
  runtime->physics().SetGravity({0, 9.81f, 0});
  EXPECT_EQ(ProjectileUtils::CalculateSpeedFromAngle({0, 0, 0}, {10, 0, 0}, 45.f), 0.f);
}

// The physics step is semi-implicit, so the flown arc passes the target within a step's drift.
TEST_F(BallisticsTest, ABodyLaunchedWithTheVelocityPassesThroughTheTarget) {
  engine::GameObject& body = runtime->CreateGameObject("Shot");
  body.transform().SetPosition({0, 1.5f, 0});
  auto& rb = body.AddComponent<engine::Rigidbody>();
  body.AddComponent<engine::SphereCollider>().SetRadius(0.05f);
  const Vector3 start{0, 1.5f, 0}, end{3, 1, 8};
  // The target is about 8.54 away and 0.5 lower, which takes a speed near 8.9. The horizontal part
  // is 6.3 a second, so the body passes the target after about 1.36 s, inside the 2 s flown below.
  rb.SetVelocity(ProjectileUtils::GetVelocity(start, end, 45.f));
  float closest = 1e9f;
  for (int i = 0; i < 120; ++i) {
    runtime->Step();
    closest = std::min(closest, engine::math::Distance(body.transform().Position(), end));
  }
  EXPECT_LT(closest, 0.25f);
}

class ProjectionTest : public combat_test::CombatTest {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use both pointers
  // without checking them. The pointers refer to components owned by the loaded scene.
  void SetUp() override {
    Start();
    runtime->scenes().LoadScene("SC Test Range");
    runtime->Step();
    ASSERT_EQ(runtime->scenes().GetActiveScene().Name(), "SC Test Range") << LogText();
    for (engine::GameObject* root : runtime->scenes().GetActiveScene().GetRootGameObjects()) {
      // Only root objects are searched, and the first match of each kind is kept.
      if (!projection) projection = root->GetComponent<Projection>();
      if (!cannon) cannon = root->GetComponent<Cannon>();
    }
    ASSERT_TRUE(projection && cannon);
  }
  Projection* projection = nullptr;
  Cannon* cannon = nullptr;
};

TEST_F(ProjectionTest, TheRangeBuildsItsSimulationWithInvisibleCopiesThatFollowTheObstacles) {
  engine::Scene* simulation = projection->SimulationScene();
  ASSERT_NE(simulation, nullptr);
  EXPECT_EQ(simulation->Name(), "Simulation");
  EXPECT_TRUE(simulation->HasLocalPhysics());
  EXPECT_TRUE(projection->SimulationPhysics().IsHandStepped());
  ASSERT_EQ(simulation->RootCount(), 3u);
  EXPECT_EQ(projection->TrackedCount(), 3u);
  for (engine::GameObject* copy : simulation->GetRootGameObjects()) {
    // A copy passes as invisible if it has no renderer at all or a disabled one.
    const auto* look = copy->GetComponent<engine::Renderer>();
    EXPECT_TRUE(look == nullptr || !look->Enabled()) << copy->Name();
  }

  // Gives the spinner half a second to turn, so that a copy left in its starting pose would be
  // noticed.
  runtime->StepSeconds(0.5f);
  engine::GameObject* spinner = nullptr;
  for (engine::GameObject* copy : simulation->GetRootGameObjects())
    if (copy->GetComponent<Rotator>()) spinner = copy;
  ASSERT_NE(spinner, nullptr);
  // The copy spins by itself and is also set to the original's pose each frame: they agree.
  const engine::Transform* original = cannon->_projection->_obstaclesParent->Find("Spinner");
  ASSERT_NE(original, nullptr);
  EXPECT_LT(engine::math::Angle(spinner->transform().Rotation(), original->Rotation()), 3.f);
}

TEST_F(ProjectionTest, ThePreviewHasOnePointPerStepAndARealShotFollowsIt) {
  ASSERT_EQ(projection->Points().size(), 100u);
  ASSERT_TRUE(projection->_line);
  EXPECT_EQ(projection->_line->Positions(), projection->Points());
  const Vector3 spawn = cannon->_ballSpawn->Position();
  // A copy, because the preview is rebuilt as frames run, while the shot has to be compared with
  // the path shown before it was fired.
  const std::vector<Vector3> preview = projection->Points();
  EXPECT_GT(engine::math::Distance(preview[0], spawn), 0.f);  // after the first step, not the launch point
  EXPECT_LT(engine::math::Distance(preview[0], spawn), 0.5f);

  runtime->input().QueueKeyDown(engine::KeyCode::Space);
  runtime->Step();
  runtime->input().QueueKeyUp(engine::KeyCode::Space);
  // The balls used for the preview are of the same type, so the ghost flag is what singles out the
  // one really fired.
  Ball* real = nullptr;
  for (engine::GameObject* root : runtime->scenes().GetActiveScene().GetRootGameObjects())
    if (Ball* b = root->GetComponent<Ball>(); b && !b->_isGhost) real = b;
  ASSERT_NE(real, nullptr);
  // Compare after a whole second of fixed steps: the real ball was launched between frames.
  runtime->StepSeconds(1.f);
  float nearest = 1e9f;
  // Takes the nearest preview point instead of the one with the matching step number, so a small
  // shift in launch time does not count as leaving the path.
  for (const Vector3& p : preview) nearest = std::min(nearest, engine::math::Distance(p, real->transform().Position()));
  EXPECT_LT(nearest, 0.3f);
}

TEST_F(ProjectionTest, ZeroIterationsGiveAnEmptyLineAndStepNothing) {
  // Takes effect on the next step, which rebuilds the preview with no points.
  projection->_maxPhysicsFrameIterations = 0;
  runtime->Step();
  EXPECT_TRUE(projection->Points().empty());
  // No ghost was made: the simulation holds only the obstacle copies.
  EXPECT_EQ(projection->SimulationScene()->RootCount(), 3u);
}

TEST_F(ProjectionTest, HeldKeysPitchAndTurnWithSAndAWinningOverTheirOpposites) {
  struct Case {
    const char* what;
    std::vector<engine::KeyCode> keys;
    float barrelPitch;  // degrees per second about local x
    float bodyYaw;      // degrees per second about local y
    float leftWheelRoll;
  };
  // The left wheel rolls at 30 degrees a second for A but 45 for D, so the two turns are not
  // mirror images. With both keys of a pair held, the result equals that of S or A alone.
  const Case cases[] = {
      {"S", {engine::KeyCode::S}, 30.f, 0.f, 0.f},
      {"W", {engine::KeyCode::W}, -30.f, 0.f, 0.f},
      {"S and W", {engine::KeyCode::S, engine::KeyCode::W}, 30.f, 0.f, 0.f},
      {"A", {engine::KeyCode::A}, 0.f, -30.f, 30.f},
      {"D", {engine::KeyCode::D}, 0.f, 30.f, -45.f},
      {"A and D", {engine::KeyCode::A, engine::KeyCode::D}, 0.f, -30.f, 30.f},
  };
  for (const Case& c : cases) {
    // The turns add up from case to case, so each case measures from the pose it starts with.
    const engine::Quaternion barrel = cannon->_barrelPivot->LocalRotation();
    const engine::Quaternion body = cannon->transform().LocalRotation();
    const engine::Quaternion wheel = cannon->_leftWheel->LocalRotation();
    for (engine::KeyCode key : c.keys) runtime->input().QueueKeyDown(key);
    runtime->StepFrames(30);
    for (engine::KeyCode key : c.keys) runtime->input().QueueKeyUp(key);
    runtime->Step();
    // 30 frames of 1/60 s held: half a second.
    const auto turned = [](const engine::Quaternion& before, const engine::Quaternion& after, int axis) {
      // The inverse of the old rotation times the new one leaves just the turn in local axes.
      // Euler angles may come out as 345 for a turn of -15, which DeltaAngle brings back to the
      // signed value.
      const engine::Vector3 e = engine::math::EulerAngles(glm::inverse(before) * after);
      return engine::math::DeltaAngle(0.f, e[axis]);
    };
    // Half a second at 30 degrees a second is 15 degrees. One frame is worth 0.5 degrees here and
    // up to 0.75 for the wheel, so the tolerances of 0.6 and 0.9 allow a single frame more or
    // less.
    EXPECT_NEAR(turned(barrel, cannon->_barrelPivot->LocalRotation(), 0), c.barrelPitch * 0.5f, 0.6f) << c.what;
    EXPECT_NEAR(turned(body, cannon->transform().LocalRotation(), 1), c.bodyYaw * 0.5f, 0.6f) << c.what;
    EXPECT_NEAR(turned(wheel, cannon->_leftWheel->LocalRotation(), 2), c.leftWheelRoll * 0.5f, 0.9f) << c.what;
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
