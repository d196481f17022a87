/*
 * Checks that a scene with its own physics world stays apart from the default one. The runtime's
 * fixed steps move the default world, while the scene's world advances through Simulate on the
 * handle that SceneWorld returns. Objects reach such a scene by being created in it, moved to it
 * or re-parented under one of its objects, and queries on both worlds then show where their
 * colliders ended up. The fixture gives each test a new Runtime, but the contact journal is shared
 * by the whole process.
 */
#include <gtest/gtest.h>

#include "platform/physics/PhysicsTestSupport.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using namespace testing_physics;

class PhysicsSceneTest : public ::testing::Test {
 protected:
  // The journal outlives the fixture's runtime, so entries left by an earlier test would spoil the
  // counts here.
  void SetUp() override { ContactRecorder::Journal().clear(); }
  Runtime runtime;
};

TEST_F(PhysicsSceneTest, HandSteppedWorldIsUntouchedByTheFixedStepAndAdvancesOnlyBySimulate) {
  Scene& simulation = runtime.scenes().CreateScene("Simulation", LocalPhysicsMode::Physics3D);
  GameObject& ghost = Ball(runtime, "Ghost", {5, 10, 0}, 0.5f, &simulation);
  Body(ghost);
  GameObject& real = Ball(runtime, "Real", {0, 10, 0}, 0.5f);
  Body(real);

  runtime.StepSeconds(0.5f);
  // Half a second of free fall covers about 1.2 units, which puts the ball near 8.7, well below 9.
  EXPECT_LT(real.transform().Position().y, 9.f);
  EXPECT_FLOAT_EQ(ghost.transform().Position().y, 10.f);

  PhysicsScene world = runtime.physics().SceneWorld(simulation);
  ASSERT_TRUE(world.IsValid());
  EXPECT_TRUE(world.IsHandStepped());
  EXPECT_FALSE(runtime.physics().DefaultWorld().IsHandStepped());
  // Repeats the solver's arithmetic by hand: velocity first, then position with the new velocity.
  // After 25 steps the drop is 9.81 * 0.02 * 0.02 * (1 + ... + 25) = 1.275, so y is about 8.725.
  // Moving before accelerating would give about 8.823, far outside the tolerance.
  float y = 10.f, v = 0.f;
  for (int i = 0; i < 25; ++i) {
    world.Simulate(0.02f);
    v += -9.81f * 0.02f;
    y += v * 0.02f;
  }
  EXPECT_NEAR(ghost.transform().Position().y, y, 1e-4f);

  // Each world answers queries about its own colliders only.
  const Vector3 at = ghost.transform().Position();
  ASSERT_EQ(world.OverlapSphere(at, 0.1f).size(), 1u);
  EXPECT_TRUE(runtime.physics().OverlapSphere(at, 0.1f).empty());
}

TEST_F(PhysicsSceneTest, ObjectMovedIntoTheSimulationSceneLeavesTheDefaultWorld) {
  Scene& simulation = runtime.scenes().CreateScene("Simulation", LocalPhysicsMode::Physics3D);
  PhysicsScene world = runtime.physics().SceneWorld(simulation);
  // A copied obstacle and a launched body, as a trajectory preview builds them.
  GameObject& wall = Box(runtime, "Wall", {5, 0, 0}, {1, 10, 10});
  // The clone is taken while the wall is still active, so it stays active when the original is
  // switched off on the next line.
  GameObject& copy = runtime.Instantiate(wall);
  wall.SetActive(false);
  runtime.scenes().MoveGameObjectToScene(copy, simulation);
  GameObject& ball = Ball(runtime, "Ball", {0, 0, 0}, 0.25f);
  Rigidbody& rb = Body(ball);
  rb.SetUseGravity(false);
  ball.AddComponent<ContactRecorder>();
  runtime.scenes().MoveGameObjectToScene(ball, simulation);
  // The push comes after the change of scene, so it has to reach the body in its new world and
  // wait there: the fixed steps below must leave x at 0 until Simulate runs.
  rb.AddForce({10, 0, 0}, ForceMode::Impulse);
  EXPECT_EQ(&ball.scene(), &simulation);

  runtime.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(ball.transform().Position().x, 0.f);
  for (int i = 0; i < 50; ++i) world.Simulate(0.02f);
  // Stopped by the copied wall (its face is at 4.5) instead of flying on to x = 10.
  EXPECT_GT(ball.transform().Position().x, 3.8f);
  // A ball of radius 0.25 touches the face at 4.5 with its centre at 4.25, so the range leaves
  // room for slight overlap and a small rebound.
  EXPECT_LT(ball.transform().Position().x, 4.3f);
  // Either name is accepted for the copy, but the two counts together must show exactly one
  // contact.
  EXPECT_EQ(ContactRecorder::Count("Ball.Collision:Wall(Clone)") + ContactRecorder::Count("Ball.Collision:Wall"), 1);
}

// Put under an object of the simulation scene, a body and a static collider go to that scene's world.
TEST_F(PhysicsSceneTest, ObjectsReparentedIntoTheSimulationSceneChangeWorlds) {
  Scene& simulation = runtime.scenes().CreateScene("Simulation", LocalPhysicsMode::Physics3D);
  PhysicsScene world = runtime.physics().SceneWorld(simulation);
  GameObject& holder = runtime.CreateGameObject("Holder", &simulation);
  GameObject& ball = Ball(runtime, "Ball", {0, 5, 0}, 0.5f);
  Body(ball).SetUseGravity(false);
  GameObject& wall = Box(runtime, "Wall", {10, 5, 0}, {1, 1, 1});
  // This step and the query after it establish that the objects start in the default world, so the
  // later checks prove a removal as well as an arrival.
  runtime.Step();
  ASSERT_EQ(runtime.physics().OverlapSphere({0, 5, 0}, 0.1f).size(), 1u);

  ball.transform().SetParent(&holder.transform());
  wall.transform().SetParent(&holder.transform());
  EXPECT_EQ(&ball.scene(), &simulation);
  runtime.Step();
  for (const Vector3& at : {Vector3{0, 5, 0}, Vector3{10, 5, 0}}) {
    EXPECT_TRUE(runtime.physics().OverlapSphere(at, 0.1f).empty());
    EXPECT_EQ(world.OverlapSphere(at, 0.1f).size(), 1u);
  }
}

TEST_F(PhysicsSceneTest, SimulateOnTheDefaultWorldIsRefused) {
  GameObject& ball = Ball(runtime, "Ball", {0, 0, 0}, 0.25f);
  Body(ball);
  // Gravity is on, so even one step of 0.02 would lower the ball by about 0.004. A height of
  // exactly 0 shows that nothing was stepped.
  runtime.physics().DefaultWorld().Simulate(0.02f);
  EXPECT_FLOAT_EQ(ball.transform().Position().y, 0.f);
  EXPECT_TRUE(runtime.log().Contains("simulated by hand"));
}

TEST_F(PhysicsSceneTest, UnloadingTheSceneInvalidatesItsWorld) {
  Scene& simulation = runtime.scenes().CreateScene("Simulation", LocalPhysicsMode::Physics3D);
  Body(Ball(runtime, "Ghost", {0, 0, 0}, 0.5f, &simulation));
  PhysicsScene world = runtime.physics().SceneWorld(simulation);
  runtime.scenes().UnloadScene(simulation);
  EXPECT_FALSE(world.IsValid());
  // The handle outlives its world, so stepping through it must do nothing and a query must come
  // back empty.
  world.Simulate(0.02f);
  EXPECT_TRUE(world.OverlapSphere({0, 0, 0}, 1.f).empty());
}

TEST_F(PhysicsSceneTest, OnlyRootObjectsMoveBetweenScenes) {
  Scene& other = runtime.scenes().CreateScene("Other");
  GameObject& parent = runtime.CreateGameObject("Parent");
  GameObject& child = runtime.CreateGameObject("Child");
  child.transform().SetParent(&parent.transform());
  runtime.scenes().MoveGameObjectToScene(child, other);
  EXPECT_EQ(&child.scene(), &runtime.scenes().GetActiveScene());
  EXPECT_TRUE(runtime.log().Contains("not a root object"));
  // Moving the root takes its child along, and RootCount is 1 because the child is still not a
  // root.
  runtime.scenes().MoveGameObjectToScene(parent, other);
  EXPECT_EQ(&child.scene(), &other);
  EXPECT_EQ(other.RootCount(), 1u);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
