#pragma once

#include "platform/math/Math.h"

namespace engine {
class Input;
}

namespace app {

// The autopilot's fingers: everything it does reaches the game as pointer events queued on the
// engine's input, exactly as a window's touches would, so the game cannot tell it from a person.
// One finger holds the joystick; another taps. A tap is a press now and a release in the next
// frame, so the UI sees a down and an up on the same spot.
class TouchDriver {
 public:
  static constexpr int kStickFinger = 1;
  static constexpr int kTapFinger = 2;

  explicit TouchDriver(engine::Input& input) : input_(input) {}
  TouchDriver(const TouchDriver&) = delete;

  // Once a frame, before the frame runs: lifts the finger of the previous frame's tap.
  void BeginFrame();

  // False (and nothing queued) while the previous tap has not been lifted yet.
  bool Tap(const engine::Vector2& screen);
  // Presses the stick finger at origin (when it is not down there already) and drags it to
  // origin + direction × reach; the direction is clamped to length 1.
  void Steer(const engine::Vector2& origin, const engine::Vector2& direction, float reach);
  void ReleaseStick();

  bool StickHeld() const { return stickDown_; }
  engine::Vector2 StickPosition() const { return stickAt_; }
  int Taps() const { return taps_; }

 private:
  engine::Input& input_;
  bool Holds(int finger) const;  // the finger is down as this frame's input sees it

  bool stickDown_ = false;
  bool stickSeen_ = false;  // its press has reached the input
  engine::Vector2 stickOrigin_{0.f};
  engine::Vector2 stickAt_{0.f};
  bool tapDown_ = false;
  engine::Vector2 tapAt_{0.f};
  int taps_ = 0;
};

}  // namespace app
