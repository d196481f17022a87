/*
 * Feeds pointer events to a Joystick and reads its direction after each frame. A press inside the
 * active area sets the origin, and moves of that same pointer are measured from it and divided by
 * the radius. With the radius at 100, a drag of 100 pixels is full deflection. Release and
 * disabling both bring the direction back to zero.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/object/GameObject.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

class JoystickTest : public ::testing::Test {
 protected:
  JoystickTest() : stick(runtime.CreateGameObject("Joystick").AddComponent<Joystick>()) {
    runtime.screen().SetSize(1000, 1000);
    stick.radius = 100.f;
  }
  void Frame() { runtime.Step(); }

  // Must stay the first member: both references below are taken from it while the fixture is being
  // constructed.
  Runtime runtime;
  Input& input = runtime.input();
  Joystick& stick;
};

TEST_F(JoystickTest, DragFromWhereThePointerWentDownClampedToTheRadius) {
  input.QueuePointerDown(0, {500.f, 500.f});
  Frame();
  EXPECT_TRUE(stick.IsPressed());
  EXPECT_EQ(stick.Direction(), Vector2(0.f));

  input.QueuePointerMove(0, {550.f, 470.f});
  Frame();
  // The pointer moved by (50, -30), which over the radius of 100 gives (0.5, -0.3).
  EXPECT_FLOAT_EQ(stick.Horizontal(), 0.5f);
  EXPECT_FLOAT_EQ(stick.Vertical(), -0.3f);

  input.QueuePointerMove(0, {800.f, 900.f});  // 300 right, 400 up: 5 radii away along (0.6, 0.8)
  Frame();
  EXPECT_NEAR(stick.Horizontal(), 0.6f, 1e-5f);
  EXPECT_NEAR(stick.Vertical(), 0.8f, 1e-5f);
  // The handle stops at the rim: 500 + 100 * 0.6 = 560 and 500 + 100 * 0.8 = 580.
  EXPECT_NEAR(glm::length(stick.HandlePosition() - Vector2(560.f, 580.f)), 0.f, 1e-3f);

  input.QueuePointerUp(0, {800.f, 900.f});
  Frame();
  EXPECT_FALSE(stick.IsPressed());
  EXPECT_EQ(stick.Direction(), Vector2(0.f));
}

TEST_F(JoystickTest, OnlyThePointerHoldingItSteersAndOnlyInsideItsArea) {
  // The area is in fractions of the screen: a press at x = 800 of 1000 is at 0.8, past the limit
  // of 0.5.
  stick.activeArea = {0.f, 0.f, 0.5f, 1.f};  // the left half of the screen
  input.QueuePointerDown(1, {800.f, 500.f});  // right half: ignored
  Frame();
  EXPECT_FALSE(stick.IsPressed());

  input.QueuePointerDown(2, {200.f, 500.f});
  Frame();
  EXPECT_TRUE(stick.IsPressed());
  input.QueuePointerMove(1, {100.f, 500.f});  // the other finger moves: no effect
  input.QueuePointerMove(2, {200.f, 550.f});
  Frame();
  EXPECT_FLOAT_EQ(stick.Horizontal(), 0.f);
  EXPECT_FLOAT_EQ(stick.Vertical(), 0.5f);

  input.QueuePointerUp(2, {200.f, 550.f});
  Frame();
  input.QueuePointerDown(3, {300.f, 300.f});  // a new finger in the area takes it from its own origin
  // Finger 1 went down outside the area, so sliding into it now gives it no claim to the stick.
  input.QueuePointerMove(1, {300.f, 300.f});
  Frame();
  EXPECT_TRUE(stick.IsPressed());
  EXPECT_EQ(stick.Origin(), Vector2(300.f, 300.f));
  EXPECT_EQ(stick.Direction(), Vector2(0.f));
}

TEST_F(JoystickTest, ADisabledStickReadsZeroAndLetsGo) {
  input.QueuePointerDown(0, {500.f, 500.f});
  Frame();
  input.QueuePointerMove(0, {600.f, 500.f});
  Frame();
  EXPECT_FLOAT_EQ(stick.Horizontal(), 1.f);
  stick.SetEnabled(false);
  Frame();
  EXPECT_FLOAT_EQ(stick.Horizontal(), 0.f);
  stick.SetEnabled(true);
  Frame();
  EXPECT_FALSE(stick.IsPressed()) << "the held pointer did not go down again";
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
