/*
 * These tests drive rigid bodies through a real runtime and compare where they end up with numbers
 * worked out by hand or by a small reference integrator. They cover free flight, landing, forces,
 * teleports, kinematic pushing, compound bodies, layers, scaling and joints. Game-level time
 * advances through Step, StepFrames and StepSeconds, while tests that need an exact count of
 * physics steps call FixedStep directly. Tests with several cases reuse one runtime, so each pass
 * destroys its objects and steps once before the next begins. Contact events are read from
 * ContactRecorder, whose journal is shared and cleared before every test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsTestSupport.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using namespace testing_physics;

// Expected values are worked out with this step, so it has to match the fixed step the runtime
// uses.
constexpr float kStep = 0.02f;

// Counts the fixed steps taken so far from the fixed clock. It rounds because the division may
// land just under a whole number, and 39.9999 must read as 40, not 39.
int FixedSteps(Runtime& runtime) { return static_cast<int>(std::lround(runtime.time().fixedTime / kStep)); }

// The integrator the engine is expected to match: velocity first, then position, once per step.
struct Reference {
  // Gravity stays constant over a run; only position and velocity change from step to step.
  Vector3 position, velocity, gravity;
  // Moves on by one step, using the new velocity for the position. From y = 5 with speed 4 under
  // -9.81, speed becomes 3.8038 and y becomes 5.076076; using the old speed would give 5.08, and
  // that gap grows with every step past the 1e-4 tolerance.
  void Step() {
    velocity += gravity * kStep;
    position += velocity * kStep;
  }
};

// Gives each test a fresh runtime; objects made in one test do not reach the next.
class RigidbodyTest : public ::testing::Test {
 protected:
  // The journal is reached through a static call and not through the runtime, so a new runtime
  // alone would not empty it.
  void SetUp() override { ContactRecorder::Journal().clear(); }
  Runtime runtime;
};

TEST_F(RigidbodyTest, LaunchedBodyFollowsTheSteppedReferenceUnderEachGravity) {
  // The third gravity also pulls along x, which catches an integrator that handles only the
  // vertical part.
  for (const Vector3& gravity : {Vector3(0, -9.81f, 0), Vector3(0, -20.f, 0), Vector3(1.5f, -3.f, 0)}) {
    SCOPED_TRACE(gravity.y);
    runtime.physicsSettings().SetGravity(gravity);
    GameObject& ball = Ball(runtime, "Ball", {0, 5, 0}, 0.1f);
    Rigidbody& rb = Body(ball);
    rb.SetVelocity({3, 4, -1});
    // The runtime's clock keeps running across the three passes, so steps are counted from here
    // and not from zero.
    const int before = FixedSteps(runtime);
    runtime.StepSeconds(0.8f);
    Reference ref{{0, 5, 0}, {3, 4, -1}, gravity};
    // The reference takes as many steps as the runtime really made, so the comparison does not
    // depend on how 0.8 seconds is split into frames.
    for (int i = before; i < FixedSteps(runtime); ++i) ref.Step();
    // About 40 steps are expected. Without this check, a runtime that never stepped would agree
    // with a reference that never stepped.
    EXPECT_GT(FixedSteps(runtime) - before, 30);
    EXPECT_NEAR(ball.transform().Position().x, ref.position.x, 1e-4f);
    EXPECT_NEAR(ball.transform().Position().y, ref.position.y, 1e-4f);
    EXPECT_NEAR(ball.transform().Position().z, ref.position.z, 1e-4f);
    EXPECT_NEAR(rb.Velocity().y, ref.velocity.y, 1e-4f);
    // The ball goes before the next one is launched from the same point, so the two cannot
    // collide.
    runtime.Destroy(ball);
    runtime.Step();
  }
}

// Starts 2 units up with an upward and a sideways speed, so both the time and the place of landing
// are tested.
TEST_F(RigidbodyTest, LandsOnTheGroundAtTheStepTheReferenceCrossesIt) {
  Box(runtime, "Ground", {0, -0.5f, 0}, {40, 1, 40});
  GameObject& ball = Ball(runtime, "Ball", {0, 2, 0}, 0.25f);
  auto& recorder = ball.AddComponent<ContactRecorder>();
  Body(ball).SetVelocity({4, 3, 0});
  runtime.StepSeconds(2.f);

  Reference ref{{0, 2, 0}, {4, 3, 0}, {0, -9.81f, 0}};
  int landing = 0;
  // The ball lands when its lowest point, centre minus radius, reaches y = 0. Here that takes 49
  // steps: after 48 the centre is near 0.265, after 49 near 0.133, with x at 3.92.
  while (ref.position.y - 0.25f > 0.f) {
    ref.Step();
    ++landing;
  }
  // A negative time stops the test here, before it is turned into a step number.
  ASSERT_GE(recorder.firstCollisionTime, 0.0);
  const int step = static_cast<int>(std::lround(recorder.firstCollisionTime / kStep));
  // One step of slack, because the engine may report the contact on the step beside the one where
  // the reference crosses.
  EXPECT_NEAR(step, landing, 1);
  ASSERT_GT(recorder.lastCollision.contactCount(), 0);
  const ContactPoint& contact = recorder.lastCollision.GetContact(0);
  // The ball covers 4 * 0.02 = 0.08 along x per step, so 0.1 allows a little more than one step.
  EXPECT_NEAR(contact.point.x, ref.position.x, 0.1f);
  EXPECT_NEAR(contact.point.y, 0.f, 0.15f);  // within one step of travel at the impact speed
  EXPECT_GT(contact.normal.y, 0.99f);  // from the ground towards the ball
  EXPECT_EQ(recorder.lastCollision.gameObject().Name(), "Ground");
  // The ground has a collider but no body, and the collision reports that as null.
  EXPECT_EQ(recorder.lastCollision.rigidbody, nullptr);
  // It rests on the ground afterwards instead of sinking or bouncing away.
  EXPECT_NEAR(ball.transform().Position().y, 0.25f, 0.03f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirOwnRules) {
  struct Case {
    ForceMode mode;
    float expected;  // speed along x after one step, for 10 units on a body of mass 2
  };
  // The four cases give 0.1, 0.2, 5 and 10. Only Force and Impulse divide by the mass, and only
  // Force and Acceleration scale with the step length.
  for (const Case c : {Case{ForceMode::Force, 10.f / 2.f * kStep}, Case{ForceMode::Acceleration, 10.f * kStep},
                       Case{ForceMode::Impulse, 10.f / 2.f}, Case{ForceMode::VelocityChange, 10.f}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject& o = Ball(runtime, "B", {0, 0, 0}, 0.5f);
    Rigidbody& rb = Body(o);
    rb.SetUseGravity(false);
    rb.SetMass(2.f);
    runtime.Step();  // in the world
    rb.AddForce({10, 0, 0}, c.mode);
    // Exactly one physics step, since two of the expected speeds depend on how long the force
    // acts.
    runtime.physics().FixedStep(kStep);
    EXPECT_NEAR(rb.Velocity().x, c.expected, 1e-4f);
    runtime.Destroy(o);
    runtime.Step();
  }
}

TEST_F(RigidbodyTest, ImpulseBeforeTheBodyJoinsAWorldIsKept) {
  GameObject& o = runtime.CreateGameObject("Late");
  // Switched off before the components are added, so the body exists without being in the physics
  // world.
  o.SetActive(false);
  o.AddComponent<SphereCollider>();
  Rigidbody& rb = o.AddComponent<Rigidbody>();
  rb.SetMass(4.f);
  rb.AddForce({0, 0, 8}, ForceMode::Impulse);
  // An impulse of 8 on mass 4 gives speed 2 at once, with no step needed. Activation below must
  // not reset it.
  EXPECT_FLOAT_EQ(rb.Velocity().z, 2.f);
  o.SetActive(true);
  EXPECT_FLOAT_EQ(rb.Velocity().z, 2.f);
  runtime.physics().FixedStep(kStep);
  EXPECT_NEAR(o.transform().Position().z, 2.f * kStep, 1e-5f);
}

TEST_F(RigidbodyTest, ExplosionForceFallsOffLinearlyAndStopsAtTheRadius) {
  const float radius = 4.f;
  struct Case {
    float distance, speed;
  };
  // Strength falls in a straight line from 1000 at the centre to 0 at the radius: 875 at 0.5, 500
  // at 2, 25 at 3.9. Distance is taken to the ball's centre: at 4 its near side is 3.8 away, yet
  // the expected speed is 0.
  for (const Case c : {Case{0.5f, 1000.f * (1.f - 0.5f / radius)}, Case{2.f, 500.f}, Case{3.9f, 1000.f * (1.f - 3.9f / radius)},
                       Case{4.f, 0.f}, Case{6.f, 0.f}}) {
    SCOPED_TRACE(c.distance);
    GameObject& o = Ball(runtime, "Debris", {c.distance, 0, 0}, 0.2f);
    Rigidbody& rb = Body(o);
    rb.AddExplosionForce(1000.f, {0, 0, 0}, radius, 0.f, ForceMode::Impulse);
    EXPECT_NEAR(glm::length(rb.Velocity()), c.speed, 1e-2f);
    // A body left at rest has no direction to check.
    if (c.speed > 0) {
      EXPECT_GT(rb.Velocity().x, 0.f);  // away from the blast
    }
    runtime.Destroy(o);
    runtime.Step();
  }
}

TEST_F(RigidbodyTest, ExplosionUpwardsModifierLiftsButKeepsTheFalloffDistance) {
  GameObject& o = Ball(runtime, "Debris", {2, 0, 0}, 0.2f);
  Rigidbody& rb = Body(o);
  // The strength is 100 * (1 - 2 / 4) = 50. Measured from the lowered point the distance would be
  // 2.83 and the speed only about 29.
  rb.AddExplosionForce(100.f, {0, 0, 0}, 4.f, 2.f, ForceMode::VelocityChange);
  // Direction from (0, -2, 0), strength from the true distance 2.
  EXPECT_NEAR(glm::length(rb.Velocity()), 50.f, 1e-3f);
  // The push runs along (2, 2, 0), so x and y share it equally, about 35.4 each.
  EXPECT_NEAR(rb.Velocity().x, rb.Velocity().y, 1e-3f);
}

TEST_F(RigidbodyTest, TeleportedDynamicBodyContinuesFromTheNewPlace) {
  GameObject& o = Ball(runtime, "B", {0, 0, 0}, 0.5f);
  Rigidbody& rb = Body(o);
  rb.SetUseGravity(false);
  rb.SetVelocity({1, 0, 0});
  runtime.physics().FixedStep(kStep);
  // Moved through the transform between two steps. The next step has to start from here and not
  // write the body's old place back, and the speed must survive the move.
  o.transform().SetPosition({10, 3, 0});
  runtime.physics().FixedStep(kStep);
  EXPECT_NEAR(o.transform().Position().x, 10.f + kStep, 1e-5f);
  EXPECT_NEAR(o.transform().Position().y, 3.f, 1e-5f);
  EXPECT_NEAR(rb.Velocity().x, 1.f, 1e-5f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndMovePositionPushes) {
  Box(runtime, "Ground", {0, -0.5f, 0}, {40, 1, 40});
  GameObject& pusher = Box(runtime, "Pusher", {-2, 0.5f, 0}, {1, 1, 1});
  Rigidbody& kinematic = Body(pusher, true);
  GameObject& crate = Box(runtime, "Crate", {0, 0.5f, 0}, {1, 1, 1});
  Rigidbody& crateBody = Body(crate);
  runtime.StepSeconds(0.5f);
  EXPECT_NEAR(pusher.transform().Position().x, -2.f, 1e-6f);  // gravity does not move it

  for (int i = 0; i < 40; ++i) {
    // Each target builds on the position actually reached, so a step that fell short would show in
    // the final check: 40 moves of 0.05 bring the pusher from -2 to 0.
    kinematic.MovePosition(pusher.transform().Position() + Vector3(0.05f, 0, 0));
    runtime.physics().FixedStep(kStep);
  }
  EXPECT_NEAR(pusher.transform().Position().x, 0.f, 1e-4f);
  // With its centre at 0 the pusher's front is at 0.5, which puts the centre of a touching crate
  // at 1. The limit of 0.8 leaves room for some overlap.
  EXPECT_GT(crate.transform().Position().x, 0.8f);  // shoved ahead of the pusher
  EXPECT_NEAR(crate.transform().Position().y, 0.5f, 0.1f);
  (void)crateBody;
}

TEST_F(RigidbodyTest, CollidersOfChildObjectsJoinTheParentsBody) {
  Box(runtime, "Ground", {0, -0.5f, 0}, {40, 1, 40});
  GameObject& root = runtime.CreateGameObject("Dumbbell");
  root.transform().SetPosition({0, 3, 0});
  Rigidbody& rb = root.AddComponent<Rigidbody>();
  for (float x : {-1.f, 1.f}) {
    GameObject& end = Ball(runtime, x < 0 ? "Left" : "Right", {x, 3, 0}, 0.5f);
    // The ends get their parent only after they are placed, and the body already exists by then,
    // so it must pick up colliders that arrive later.
    end.transform().SetParent(&root.transform());
  }
  runtime.StepSeconds(2.f);
  // Both ends rest on the ground at one height: one body, not two loose balls.
  GameObject& left = *root.FindChild("Left");
  GameObject& right = *root.FindChild("Right");
  EXPECT_NEAR(left.transform().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(right.transform().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(glm::length(left.transform().Position() - right.transform().Position()), 2.f, 1e-3f);
  EXPECT_EQ(left.GetComponent<Collider>()->attachedRigidbody(), &rb);
  const auto hit = runtime.physics().Raycast({1, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  // The ray names the child's collider that it struck, but the body belongs to the parent.
  EXPECT_EQ(hit->collider, right.GetComponent<Collider>());
  EXPECT_EQ(hit->rigidbody, &rb);
}

TEST_F(RigidbodyTest, RemovedBodyLeavesItsCollidersStaticAndReaddingRestoresMotion) {
  GameObject& o = Box(runtime, "Crate", {0, 5, 0}, {1, 1, 1});
  Rigidbody& rb = Body(o);
  runtime.physics().FixedStep(kStep);
  const float y = o.transform().Position().y;
  // Disabling the body takes its motion away while the collider stays in the world.
  rb.SetEnabled(false);
  runtime.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(o.transform().Position().y, y);
  EXPECT_TRUE(runtime.physics().Raycast({0, 10, 0}, {0, -1, 0}));  // still there as a static collider
  rb.SetEnabled(true);
  runtime.StepSeconds(0.2f);
  // About ten steps from rest drop it roughly 0.22, well past the 0.1 asked for.
  EXPECT_LT(o.transform().Position().y, y - 0.1f);
}

TEST_F(RigidbodyTest, LayerMatrixDecidesWhetherBodiesMeet) {
  const int debris = 10, player = 9;
  runtime.physicsSettings().SetIgnoreCollision(debris, player, true);
  struct Case {
    int groundLayer;
    bool rests;
  };
  // Only the 10 and 9 pair is ignored. The last case shows that debris still meets its own layer.
  for (const Case c : {Case{0, true}, Case{player, false}, Case{debris, true}}) {
    SCOPED_TRACE(c.groundLayer);
    GameObject& ground = Box(runtime, "Ground", {0, -0.5f, 0}, {10, 1, 10});
    ground.SetLayer(c.groundLayer);
    GameObject& piece = Box(runtime, "Piece", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    piece.SetLayer(debris);
    Body(piece);
    runtime.StepSeconds(1.f);
    // A resting piece has its centre at its half height, 0.25. One that falls through is below the
    // slab's underside at -1 by then.
    if (c.rests) EXPECT_NEAR(piece.transform().Position().y, 0.25f, 0.05f);
    else EXPECT_LT(piece.transform().Position().y, -1.f);
    runtime.Destroy(ground);
    runtime.Destroy(piece);
    runtime.Step();
  }
}

TEST_F(RigidbodyTest, LayerChangeAtRunTimeChangesWhatABodyMeets) {
  runtime.physicsSettings().SetIgnoreCollision(10, 0, true);
  Box(runtime, "Ground", {0, -0.5f, 0}, {10, 1, 10});
  GameObject& piece = Box(runtime, "Piece", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
  Body(piece);
  runtime.StepSeconds(0.5f);
  EXPECT_NEAR(piece.transform().Position().y, 0.25f, 0.05f);
  // The piece already rests on the ground, so the change must end an existing contact and not
  // merely prevent new ones.
  piece.SetLayer(10);
  runtime.StepSeconds(0.5f);
  EXPECT_LT(piece.transform().Position().y, -0.3f);
}

// A blast lets go of many pieces in one frame, each turned dynamic and moved to a new layer: every
// piece meets what its new layer meets, whether a few go (each found its pairs as it joins) or
// hundreds (their pairs found together at the next step).
TEST_F(RigidbodyTest, PiecesLetGoTogetherMeetWhatTheirNewLayerMeets) {
  runtime.physicsSettings().SetIgnoreCollision(10, 0, true);  // layer 10 falls through the ground
  // 9 pieces, then 400, to cover both the small and the large release.
  for (const int side : {3, 20}) {
    SCOPED_TRACE(side * side);
    ContactRecorder::Journal().clear();
    GameObject& ground = Box(runtime, "Ground", {0, -0.5f, 0}, {30, 1, 30});
    std::vector<GameObject*> pieces;
    for (int x = 0; x < side; ++x)
      for (int z = 0; z < side; ++z) {
        // A spacing of 0.6 for cubes 0.5 wide leaves gaps of 0.1, so neighbours do not touch and
        // each piece meets only the ground.
        GameObject& piece = Box(runtime, "Piece", {x * 0.6f - 6.f, 0.25f, z * 0.6f - 6.f}, Vector3(0.5f));
        Body(piece, true);
        piece.AddComponent<ContactRecorder>();
        pieces.push_back(&piece);
      }
    // The pieces enter the world as kinematic bodies first, so the release below changes bodies
    // already there.
    runtime.Step();
    for (size_t i = 0; i < pieces.size(); ++i) {
      pieces[i]->GetComponent<Rigidbody>()->SetIsKinematic(false);
      // Odd pieces turn dynamic while still on the old layer and change it right after. No step
      // runs in between, so they must not touch the ground.
      if (i % 2) pieces[i]->SetLayer(10);
    }
    runtime.StepSeconds(0.5f);
    int resting = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const float y = pieces[i]->transform().Position().y;
      if (i % 2) EXPECT_LT(y, -0.3f) << i;
      else EXPECT_NEAR(y, 0.25f, 0.05f) << i;
      resting += i % 2 == 0;
    }
    // Each resting piece reports the ground exactly once and falling ones not at all: 5 of 9, then
    // 200 of 400.
    EXPECT_EQ(ContactRecorder::Count("Piece.Collision:Ground"), resting);
    runtime.Destroy(ground);
    for (GameObject* piece : pieces) runtime.Destroy(*piece);
    runtime.Step();
  }
}

TEST_F(RigidbodyTest, ShrinkingBodyShrinksItsCollider) {
  Box(runtime, "Ground", {0, -0.5f, 0}, {10, 1, 10});
  GameObject& piece = Box(runtime, "Piece", {0, 0.5f, 0}, {1, 1, 1});
  Body(piece);
  runtime.StepSeconds(0.5f);
  EXPECT_NEAR(piece.transform().Position().y, 0.5f, 0.05f);
  piece.transform().SetLocalScale(Vector3(0.2f));
  runtime.StepSeconds(1.f);
  // The shrunken box must drop from 0.5 to its new half height of 0.1.
  EXPECT_NEAR(piece.transform().Position().y, 0.1f, 0.03f);
  const auto inside = runtime.physics().OverlapSphere({0, 0.1f, 0}, 0.05f);
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(&inside[0]->gameObject(), &piece);
  // This sphere spans y from 0.3 to 0.5, above the new top at 0.2 but inside the old box, so a
  // collider left at full size would be found.
  EXPECT_TRUE(runtime.physics().OverlapSphere({0, 0.4f, 0}, 0.1f).empty());
}

TEST_F(RigidbodyTest, JointHoldsABoneToItsParentUntilTheJointGoes) {
  GameObject& upper = Box(runtime, "Upper", {0, 5, 0}, {0.4f, 1, 0.4f});
  // Kinematic, so the upper box stays put and the elbow has a fixed place to be measured against.
  Body(upper, true);
  GameObject& lower = Box(runtime, "Lower", {0, 4, 0}, {0.4f, 1, 0.4f});
  Body(lower);
  auto& joint = lower.AddComponent<CharacterJoint>();
  joint.SetAnchor({0, 0.5f, 0});  // the elbow, where the two boxes meet
  joint.SetConnectedBody(upper.GetComponent<Rigidbody>());
  lower.GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});  // swing it
  runtime.StepSeconds(1.f);
  EXPECT_TRUE(joint.IsConnected());
  const Vector3 elbow = lower.transform().TransformPoint({0, 0.5f, 0});
  // The anchor, carried along by the swinging box, must still be where the boxes met, at y = 4.5.
  EXPECT_NEAR(glm::length(elbow - Vector3(0, 4.5f, 0)), 0.f, 0.05f);
  EXPECT_GT(std::abs(lower.transform().Position().x), 0.05f);  // it swung rather than staying put

  // Only the joint goes. The lower box keeps its body and falls freely from then on.
  runtime.Destroy(joint);
  runtime.StepSeconds(1.f);
  EXPECT_LT(lower.transform().Position().y, 0.f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
