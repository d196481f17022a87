/*
 * Feeds hand-built SDL events to WindowInput and reads the result from the runtime: touches, mouse
 * button, joystick, screen and pause state. The fixture owns both objects. Pointers and keys are
 * queued by Handle and become readable after runtime.Step(), so those tests feed, step and then
 * check. Sizes, and the return of a covered game, are read without a step.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/WindowInput.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/object/GameObject.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/SocialSdk.h"

namespace app {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector2;

// SDL_Event is a union, so the position goes into the member that belongs to the type. The
// position is in window points; a which of SDL_TOUCH_MOUSEID marks a mouse event that SDL made
// from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
  }
  return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, not as points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
SDL_Event Key(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  return e;
}

class WindowInputTest : public ::testing::Test {
 protected:
  // The drawable size comes first, then the window size: 540 / 270 gives the factor 2 for mouse
  // positions.
  WindowInputTest() { input.SetSizes(540, 960, 270, 480); }  // a display of two pixels a point
  void Feed(std::initializer_list<SDL_Event> events) {
    // Handle returns false when the loop should end, so quit and close events cannot go through
    // here.
    for (const SDL_Event& e : events) EXPECT_TRUE(input.Handle(e));
  }
  // Must stay declared before input, which is built on a reference to it and is destroyed first.
  engine::Runtime runtime;
  WindowInput input{runtime};
};

TEST_F(WindowInputTest, MouseAndTouchesBecomePointersInDrawablePixelsFromTheBottomLeft) {
  // The mouse at (10, 20) is (20, 40) in pixels, and 960 - 40 puts it at y 920. The finger is at
  // 0.5 * 540 = 270 and 0.25 * 960 = 240 from the top, so y is 720.
  Feed({Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f),
        Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID)});  // SDL's copy of a touch: ignored
  runtime.Step();
  const engine::Input& in = runtime.input();
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).fingerId, WindowInput::kMousePointer);
  EXPECT_EQ(in.GetTouch(0).position, Vector2(20.f, 920.f));
  EXPECT_EQ(in.GetTouch(1).fingerId, WindowInput::kFirstTouchPointer);
  EXPECT_EQ(in.GetTouch(1).position, Vector2(270.f, 720.f));

  // A second finger takes the next id; once the first lifts, a new finger reuses its id.
  Feed({Finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f), Finger(SDL_FINGERUP, 77, 0.5f, 0.25f)});
  runtime.Step();
  Feed({Finger(SDL_FINGERDOWN, 79, 0.9f, 0.9f), Finger(SDL_FINGERMOTION, 12345, 0.f, 0.f)});  // unknown finger: nothing
  runtime.Step();
  std::vector<int> ids;
  for (const engine::Touch& t : in.Touches()) ids.push_back(t.fingerId);
  // The ids stand in the order the pointers went down: the mouse 0, finger 78 with 2 because 77
  // still held 1, then 79 with the freed 1.
  EXPECT_EQ(ids, (std::vector<int>{0, 2, 1}));
}

TEST_F(WindowInputTest, LosingFocusCoversTheGameThroughTheSocialSdkAndLiftsPointers) {
  // The pause is this callback's work, so the time scale checked below shows that the SDK really
  // called it.
  runtime.social().Initialize({}, [&](bool shown) { runtime.time().SetTimeScale(shown ? 1.f : 0.f); });
  Feed({Mouse(SDL_MOUSEBUTTONDOWN, 10, 20)});
  runtime.Step();
  ASSERT_TRUE(runtime.input().GetMouseButton(0));

  for (Uint8 covering : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
    SCOPED_TRACE(static_cast<int>(covering));
    Feed({WindowEvent(covering)});
    runtime.Step();
    EXPECT_FALSE(runtime.social().IsGameShown());
    EXPECT_EQ(runtime.time().TimeScale(), 0.f);
    EXPECT_FALSE(runtime.input().GetMouseButton(0));
    EXPECT_TRUE(input.GameCovered());
    // Each way of covering the game is undone by its own opposite event: minimised by restored,
    // focus lost by focus gained.
    Feed({WindowEvent(covering == SDL_WINDOWEVENT_MINIMIZED ? SDL_WINDOWEVENT_RESTORED : SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_TRUE(runtime.social().IsGameShown());
    EXPECT_EQ(runtime.time().TimeScale(), 1.f);
  }

  // Off screen nobody has focus: the game is never paused for it.
  input.SetFollowFocus(false);
  Feed({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_TRUE(runtime.social().IsGameShown());
}

TEST_F(WindowInputTest, ArrowKeysAndWasdLeanTheOnScreenJoystick) {
  engine::Joystick& stick = runtime.CreateGameObject("Joystick").AddComponent<engine::Joystick>();
  stick.activeArea = {0.f, 0.f, 1.f, 0.5f};
  stick.radius = 80.f;
  // The order matters: UpdateKeyboardStick sees the keys the step has just delivered, and its
  // effect on the stick is read after one more step. That is why each check below follows a bare
  // Step().
  auto frame = [&](std::initializer_list<SDL_Event> events) {
    Feed(events);
    runtime.Step();  // the keys become visible
    input.UpdateKeyboardStick();
  };
  frame({Key(SDL_KEYDOWN, SDLK_w)});
  frame({});
  runtime.Step();
  EXPECT_TRUE(stick.IsPressed());
  EXPECT_NEAR(stick.Vertical(), 1.f, 1e-4f);
  EXPECT_NEAR(stick.Horizontal(), 0.f, 1e-4f);

  frame({Key(SDL_KEYDOWN, SDLK_LEFT)});
  runtime.Step();
  // W and Left together make (-1, 1), which scaled to length 1 is (-0.7071, 0.7071).
  EXPECT_NEAR(stick.Horizontal(), -0.7071f, 1e-3f) << "diagonal, still at most length 1";
  EXPECT_NEAR(stick.Vertical(), 0.7071f, 1e-3f);

  frame({Key(SDL_KEYUP, SDLK_w), Key(SDL_KEYUP, SDLK_LEFT)});
  runtime.Step();
  EXPECT_FALSE(stick.IsPressed());
  EXPECT_EQ(stick.Direction(), Vector2(0.f));
}

TEST_F(WindowInputTest, ResizingSetsTheScreenAndClosingEndsTheLoop) {
  // Wider than high, where the fixture's 540 by 960 was upright, so the orientation has to change
  // with the size.
  input.SetSizes(1280, 720, 1280, 720);
  EXPECT_EQ(runtime.screen().Width(), 1280);
  EXPECT_EQ(runtime.screen().Height(), 720);
  EXPECT_EQ(runtime.screen().Orientation(), engine::ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(runtime.screen().SafeArea().width, 1280.f) << "an unset safe area follows the size";
  input.SetSizes(0, 0, 0, 0);  // a minimised window may report nothing
  EXPECT_GT(runtime.screen().Width(), 0);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(input.Handle(quit));
  EXPECT_FALSE(input.Handle(WindowEvent(SDL_WINDOWEVENT_CLOSE)));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace app
