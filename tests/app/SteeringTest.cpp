#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/Steering.h"
#include "app/TouchDriver.h"
#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"

namespace app {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector2;
using engine::Vector3;

// The soldier at the origin facing +z with a range of 15.
FieldView Field(std::vector<Vector3> enemies) {
  FieldView view;
  view.enemies = std::move(enemies);
  return view;
}

struct SteeringCase {
  const char* name;
  FieldView view;
  Steering::Intent intent;
  Vector2 direction;  // expected stick direction (ground x, z)
};

FieldView Hurt(FieldView v) {
  v.health = 0.2f;
  v.underFire = true;
  return v;
}
FieldView Facing(FieldView v, Vector3 f) {
  v.facing = f;
  return v;
}
FieldView WithPortal(FieldView v, bool itemsPending) {
  v.portal = Vector3{0, 0, 20};
  v.itemsPending = itemsPending;
  return v;
}

class SteeringDecision : public testing::TestWithParam<SteeringCase> {};

TEST_P(SteeringDecision, PointsTheStickWhereAPlayerWould) {
  const SteeringCase& c = GetParam();
  Steering steering(nullptr);  // no mesh: straight lines
  const Vector2 d = steering.Decide(c.view, 1.f / 60.f);
  EXPECT_EQ(steering.LastIntent(), c.intent);
  EXPECT_NEAR(d.x, c.direction.x, 1e-4f);
  EXPECT_NEAR(d.y, c.direction.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SteeringDecision,
    testing::Values(
        SteeringCase{"FarEnemyIsApproached", Field({{0, 0, 30}}), Steering::Intent::Approach, {0, 1}},
        SteeringCase{"NearestOfTwoIsTheGoal", Field({{0, 0, 30}, {-20, 0, 0}}), Steering::Intent::Approach, {-1, 0}},
        SteeringCase{"InRangeAndInViewHolds", Field({{0, 0, 10}}), Steering::Intent::Hold, {0, 0}},
        SteeringCase{"InRangeBehindTurnsWithAShortPush", Field({{0, 0, -10}}), Steering::Intent::Approach, {0, -0.3f}},
        SteeringCase{"HurtUnderFireFromBeyondReachRetreats", Hurt(Field({{0, 0, 25}})), Steering::Intent::Retreat,
                     {0, -1}},
        SteeringCase{"HurtButInReachKeepsThrowing", Hurt(Field({{0, 0, 10}})), Steering::Intent::Hold, {0, 0}},
        SteeringCase{"HurtWithoutFireKeepsApproaching",
                     [] {
                       FieldView v = Field({{0, 0, 25}});
                       v.health = 0.1f;
                       return v;
                     }(),
                     Steering::Intent::Approach, {0, 1}},
        SteeringCase{"NoEnemyGoesToThePortal", WithPortal(Field({}), false), Steering::Intent::Portal, {0, 1}},
        SteeringCase{"DogTagsStillFlyingAreWaitedFor", WithPortal(Field({}), true), Steering::Intent::Idle, {0, 0}},
        SteeringCase{"NothingToDoLetsGo", Field({}), Steering::Intent::Idle, {0, 0}},
        SteeringCase{"FacingAwayByMoreThanTheSlackIsNotInView", Facing(Field({{0, 0, 10}}), {1, 0, 0}),
                     Steering::Intent::Approach, {0, 0.3f}}),
    [](const testing::TestParamInfo<SteeringCase>& param) { return std::string(param.param.name); });

TEST(SteeringTest, FollowsTheRouteAroundAnObstacleCornerByCorner) {
  int searches = 0;
  Steering steering([&](const Vector3& from, const Vector3&, std::vector<Vector3>& route) {
    // Appends, so a route left over from the last search would show; the second search finds none.
    if (++searches == 1) route.insert(route.end(), {from, {10, 0, 0}, {10, 0, 30}});
  });
  FieldView view = Field({{0, 0, 30}});
  const Vector2 first = steering.Decide(view, 0.1f);
  EXPECT_NEAR(first.x, 1.f, 1e-4f);  // towards the first corner, not straight at the enemy
  EXPECT_NEAR(first.y, 0.f, 1e-4f);
  view.soldier = {9.8f, 0, 0};  // the corner is reached: on to the next
  const Vector2 second = steering.Decide(view, 0.1f);
  EXPECT_NEAR(second.x, 0.f, 0.01f);
  EXPECT_NEAR(second.y, 1.f, 0.01f);
  EXPECT_EQ(searches, 1) << "a route is kept between searches";
  const Vector2 straight = steering.Decide(view, Steering::kRepathSeconds);
  EXPECT_EQ(searches, 2);
  const Vector2 toEnemy = glm::normalize(Vector2(0.f - 9.8f, 30.f));
  EXPECT_NEAR(straight.x, toEnemy.x, 1e-4f) << "no route: the straight line, nothing of the old route";
  EXPECT_NEAR(straight.y, toEnemy.y, 1e-4f);
}

// The driver's events reach the input as a frame of the autopilot's and then the runtime's would.
class TouchDriverTest : public ::testing::Test {
 protected:
  void frame() {
    touches.BeginFrame();
    input.BeginFrame();
  }
  engine::Runtime runtime;
  engine::Input& input = runtime.input();
  TouchDriver touches{input};
};

TEST_F(TouchDriverTest, TheStickIsPressedAloneThenDraggedAndATapLiftsNextFrame) {
  touches.Steer({500, 400}, {0, 2}, 100);  // press only
  frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, (Vector2{500, 400}));
  touches.Steer({500, 400}, {0, 2}, 100);  // clamped to length 1
  frame();
  EXPECT_EQ(input.GetTouch(0).position, (Vector2{500, 500}));

  EXPECT_TRUE(touches.Tap({100, 100}));
  EXPECT_FALSE(touches.Tap({120, 100})) << "one finger taps once a frame";
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(1).phase, engine::TouchPhase::Began);
  frame();  // the tap's finger goes up
  EXPECT_EQ(input.GetTouch(1).phase, engine::TouchPhase::Ended);

  touches.ReleaseStick();
  frame();
  EXPECT_FALSE(touches.StickHeld());
  EXPECT_EQ(touches.Taps(), 1);
}

// The window lets every pointer go when it loses focus (the page hidden): the stick is pressed again
// at the next steer, not dragged as a finger that is no longer down.
TEST_F(TouchDriverTest, AStickTheWindowLetGoIsPressedAgain) {
  touches.Steer({500, 400}, {1, 0}, 100);
  frame();
  touches.Steer({500, 400}, {1, 0}, 100);
  frame();
  ASSERT_EQ(input.TouchCount(), 1);

  input.QueueReleaseAll();
  input.BeginFrame();  // Ended
  frame();             // gone; the driver sees its finger let go
  EXPECT_FALSE(touches.StickHeld());
  touches.Steer({500, 400}, {1, 0}, 100);
  frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, (Vector2{500, 400})) << "pressed at the stick's centre first";
  touches.Steer({500, 400}, {1, 0}, 100);
  frame();
  EXPECT_EQ(input.GetTouch(0).position, (Vector2{600, 400}));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace app
