#include "app/TouchDriver.h"

#include <glm/geometric.hpp>

#include "platform/input/Input.h"

namespace app {

void TouchDriver::BeginFrame() {
  // The window lets every pointer go when it loses focus or the page is hidden: a stick released so
  // is pressed afresh by the next Steer instead of moving a finger that is no longer down.
  if (stickDown_) {
    if (Holds(kStickFinger)) stickSeen_ = true;
    else if (stickSeen_) stickDown_ = false;
  }
  if (!tapDown_) return;
  input_.QueuePointerUp(kTapFinger, tapAt_);
  tapDown_ = false;
}

bool TouchDriver::Tap(const engine::Vector2& screen) {
  if (tapDown_) return false;
  input_.QueuePointerDown(kTapFinger, screen);
  tapDown_ = true;
  tapAt_ = screen;
  ++taps_;
  return true;
}

void TouchDriver::Steer(const engine::Vector2& origin, const engine::Vector2& direction, float reach) {
  const float length = glm::length(direction);
  const engine::Vector2 clamped = length > 1.f ? direction / length : direction;
  if (stickDown_ && origin != stickOrigin_) ReleaseStick();
  if (!stickDown_) {
    // The press lands alone: a press and a move in one batch would be seen as a press where the
    // finger ends, and the stick would take that as its centre.
    input_.QueuePointerDown(kStickFinger, origin);
    stickDown_ = true;
    stickSeen_ = false;
    stickOrigin_ = origin;
    stickAt_ = origin;
    return;
  }
  const engine::Vector2 target = origin + clamped * reach;
  if (target == stickAt_) return;
  input_.QueuePointerMove(kStickFinger, target);
  stickAt_ = target;
}

bool TouchDriver::Holds(int finger) const {
  for (int i = 0; i < input_.TouchCount(); ++i) {
    const engine::Touch touch = input_.GetTouch(i);
    if (touch.fingerId == finger) return touch.phase != engine::TouchPhase::Ended && touch.phase != engine::TouchPhase::Canceled;
  }
  return false;
}

void TouchDriver::ReleaseStick() {
  if (!stickDown_) return;
  input_.QueuePointerUp(kStickFinger, stickAt_);
  stickDown_ = false;
}

}  // namespace app
