#include <gtest/gtest.h>

#include "core/NavMeshUtils.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector3;

class NavMeshUtilsTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
};

TEST_F(NavMeshUtilsTest, NoMeshNearbyGivesZeroAfterExactlyThirtyDraws) {
  Vector3 result{7, 7, 7};
  EXPECT_FALSE(NavMeshUtils::RandomPoint({0, 0, 0}, 5, result));
  EXPECT_EQ(result, Vector3(0, 0, 0));
  // The same seed, drawn 30 times, leaves the engine's source where RandomPoint left it.
  engine::Random reference(runtime.Options().seed);
  for (int i = 0; i < 30; ++i) reference.InsideUnitSphere();
  EXPECT_EQ(runtime.random().Value(), reference.Value());
}

TEST_F(NavMeshUtilsTest, FindsReachablePointsNearTheCentre) {
  // A 10 x 10 floor with its top at y = 0, and the centre well off one side of it.
  engine::GameObject& floor = runtime.CreateGameObject("Floor");
  floor.transform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<engine::BoxCollider>().SetSize({10, 1, 10});
  ASSERT_TRUE(runtime.navigation().Build(runtime.scenes().GetActiveScene()));

  const Vector3 center{6, 0, 0};
  int found = 0;
  for (int i = 0; i < 50; ++i) {
    Vector3 result{0.f};
    if (!NavMeshUtils::RandomPoint(center, 3, result)) continue;
    ++found;
    EXPECT_TRUE(runtime.navigation().SamplePosition(result, 0.05f).has_value());
    // Candidates lie within range of the centre, and snap at most one unit.
    EXPECT_LE(glm::length(result - center), 3.f + 1.f + 1e-4f);
  }
  EXPECT_GT(found, 40);

  Vector3 far{1, 1, 1};
  EXPECT_FALSE(NavMeshUtils::RandomPoint({40, 0, 0}, 3, far));
  EXPECT_EQ(far, Vector3(0, 0, 0));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
