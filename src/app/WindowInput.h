#pragma once

#include <map>

#include "platform/math/Math.h"
#include "platform/render/Screen.h"

union SDL_Event;

namespace engine {
class Runtime;
}

namespace app {

// Turns SDL's events into what the game reads: mouse and touches as pointers (pixels of the drawable,
// origin at the bottom left), keys, the window's size as the screen's, and focus. Losing focus or
// being minimised lifts every pointer and tells the social SDK the game is covered, whose visibility
// callback pauses the game; getting it back uncovers it (and leaves a game paused on its pause page
// paused). The back button is Escape.
//
// WASD and the arrow keys are a second stick: while one is held, a virtual finger holds the on-screen
// joystick and leans it the keys' way, so the game sees exactly what a thumb would do.
class WindowInput {
 public:
  static constexpr int kMousePointer = 0;
  static constexpr int kKeyboardPointer = 99;
  static constexpr int kFirstTouchPointer = 1;

  explicit WindowInput(engine::Runtime& runtime) : runtime_(runtime) {}

  // The drawable's size in pixels and the window's in its own units (they differ on dense displays).
  void SetSizes(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight);
  // Whether focus changes reach the social SDK (off for screenshots, where nobody has focus).
  void SetFollowFocus(bool follow) { followFocus_ = follow; }

  // One event; false when it asks to close the window.
  bool Handle(const SDL_Event& event);
  // Once a frame, after the events: refits the safe-area panels and moves the keyboard's finger.
  void BeforeFrame();
  // Moves the keyboard's finger.
  void UpdateKeyboardStick();
  // A window can be resized at any time, unlike a phone's screen: when the screen or its safe area
  // has changed, every safe-area panel fits itself again.
  void RefitSafeAreas();

  bool GameCovered() const { return covered_; }

 private:
  engine::Vector2 FromWindow(float x, float y) const;
  engine::Vector2 FromTouch(float x, float y) const;
  int TouchPointer(long long finger, bool create);
  void SetCovered(bool covered);
  // Where the keyboard's finger presses, and how far it leans: the on-screen joystick's.
  void StickGeometry(engine::Vector2& origin, float& radius) const;

  engine::Runtime& runtime_;
  int drawableWidth_ = 1, drawableHeight_ = 1;
  int windowWidth_ = 1, windowHeight_ = 1;
  bool followFocus_ = true;
  bool covered_ = false;
  std::map<long long, int> fingers_;  // SDL finger id -> pointer id
  // The keyboard's finger: up, pressed this frame, or leaning.
  enum class Stick { Up, Pressed, Leaning } stick_ = Stick::Up;
  engine::Vector2 stickOrigin_{0.f};
  engine::Rect fittedSafeArea_{-1.f, -1.f, -1.f, -1.f};
  engine::Vector2Int fittedSize_{-1, -1};
};

}  // namespace app
