#include <gtest/gtest.h>

#include <string>

#include "platform/physics/PhysicsTestSupport.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using namespace testing_physics;

// Physics reads only the Transforms that changed since the last step and everything below them; these
// are the changes that reach a body or collider only through something else.
class ChangeSyncTest : public ::testing::Test {
 protected:
  void SetUp() override { ContactRecorder::Journal().clear(); }
  std::string HitAt(const Vector3& from) {
    const auto hit = runtime.physics().Raycast(from, {0, -1, 0}, 20.f);
    return hit ? hit->collider->gameObject().Name() : "";
  }

  Runtime runtime;
};

TEST_F(ChangeSyncTest, MovingAnAncestorWithoutPhysicsMovesWhatIsBelowIt) {
  GameObject& root = runtime.CreateGameObject("Root");
  GameObject& middle = runtime.CreateGameObject("Middle");
  middle.transform().SetParent(&root.transform());
  GameObject& wall = Box(runtime, "Wall", {0, 0, 0}, {1, 1, 1});
  wall.transform().SetParent(&middle.transform());
  GameObject& rider = Ball(runtime, "Rider", {0, 0, 20}, 0.5f);
  Body(rider, true);
  rider.transform().SetParent(&middle.transform());
  GameObject& zone = Box(runtime, "Zone", {30, 0, 20}, {2, 2, 2});
  zone.GetComponent<Collider>()->SetIsTrigger(true);
  zone.AddComponent<ContactRecorder>();
  runtime.StepFrames(30);  // long enough for everything to be still and asleep
  ASSERT_EQ(HitAt({0, 5, 0}), "Wall");
  ASSERT_EQ(ContactRecorder::Count("Zone.Enter:Rider"), 0);

  root.transform().SetPosition({30, 0, 0});
  runtime.Step(0.02f);
  EXPECT_EQ(HitAt({0, 5, 0}), "");
  EXPECT_EQ(HitAt({30, 5, 0}), "Wall");
  EXPECT_EQ(ContactRecorder::Count("Zone.Enter:Rider"), 1);

  // A re-parent is a change of the child; the new parent's pose applies at once.
  GameObject& elsewhere = runtime.CreateGameObject("Elsewhere");
  elsewhere.transform().SetPosition({-30, 0, 0});
  runtime.StepFrames(5);
  wall.transform().SetParent(&elsewhere.transform(), false);
  runtime.Step(0.02f);
  EXPECT_EQ(HitAt({30, 5, 0}), "");
  EXPECT_EQ(HitAt({-30, 5, 0}), "Wall");
}

TEST_F(ChangeSyncTest, ScalingAnAncestorResizesStillColliders) {
  GameObject& root = runtime.CreateGameObject("Root");
  GameObject& crate = Box(runtime, "Crate", {0, 0, 0}, {1, 1, 1});
  crate.transform().SetParent(&root.transform());
  Body(crate, true);
  GameObject& slab = Box(runtime, "Slab", {10, 0, 0}, {1, 1, 1});
  slab.transform().SetParent(&root.transform());
  runtime.StepFrames(20);
  ASSERT_EQ(HitAt({1.5f, 5, 0}), "");

  root.transform().SetLocalScale({4, 4, 4});
  runtime.Step(0.02f);
  EXPECT_EQ(HitAt({1.5f, 5, 0}), "Crate");  // the body's box now spans -2..2
  EXPECT_EQ(HitAt({41.5f, 5, 0}), "Slab");  // the static box moved to x = 40 and spans 38..42
}

TEST_F(ChangeSyncTest, ObjectMovedThenDestroyedBeforeTheStepIsForgotten) {
  for (int i = 0; i < 3; ++i) {
    GameObject& crate = Box(runtime, "Crate", {0, 0, 0}, {1, 1, 1});
    if (i == 1) Body(crate, true);
    GameObject& child = Box(runtime, "Child", {0, 2, 0}, {1, 1, 1});
    child.transform().SetParent(&crate.transform());
    runtime.Step(0.02f);
    crate.transform().SetPosition({5, 0, 0});
    child.transform().SetLocalPosition({0, 3, 0});
    runtime.Destroy(crate);
    runtime.Step(0.02f);
  }
  runtime.StepFrames(2);
  EXPECT_EQ(HitAt({0, 5, 0}), "");
  EXPECT_EQ(HitAt({5, 9, 0}), "");
  EXPECT_FALSE(runtime.physics().Raycast({-10, 0, 0}, {1, 0, 0}, 30.f).has_value());
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
