#include <gtest/gtest.h>

#include "platform/physics/PhysicsTestSupport.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using namespace testing_physics;

// Game code keeps hits, overlap results and collisions past the call that produced them; once what
// they name is destroyed they read as missing, never as freed memory or another object.
TEST(ResultLifetimeTest, KeptHitsOverlapsAndCollisionsReadAsMissingOnceTheirObjectsGo) {
  ContactRecorder::Journal().clear();
  Runtime runtime;
  GameObject& ground = Box(runtime, "Ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject& rock = Ball(runtime, "Rock", {0, 0.6f, 0}, 0.5f);
  Body(rock);
  auto& recorder = ground.AddComponent<ContactRecorder>();
  runtime.StepFrames(10);
  ASSERT_TRUE(recorder.lastCollision.collider);
  ASSERT_GT(recorder.lastCollision.contactCount(), 0);

  const auto hit = runtime.physics().Raycast({0, 5, 0}, {0, -1, 0}, 10.f);
  ASSERT_TRUE(hit.has_value());
  const RaycastHit kept = *hit;
  const auto overlaps = runtime.physics().OverlapSphere({0, 0.6f, 0}, 0.1f);
  ASSERT_EQ(overlaps.size(), 1u);
  EXPECT_EQ(kept.collider, rock.GetComponent<Collider>());
  EXPECT_EQ(kept.rigidbody, rock.GetComponent<Rigidbody>());

  runtime.Destroy(rock);
  runtime.Step();
  EXPECT_FALSE(kept.collider);
  EXPECT_FALSE(kept.rigidbody);
  EXPECT_FALSE(overlaps[0]);
  EXPECT_FALSE(recorder.lastCollision.collider);
  EXPECT_FALSE(recorder.lastCollision.rigidbody);
  EXPECT_FALSE(recorder.lastCollision.GetContact(0).otherCollider);
  EXPECT_TRUE(recorder.lastCollision.GetContact(0).thisCollider);
  EXPECT_THROW(recorder.lastCollision.gameObject(), MissingReferenceError);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
