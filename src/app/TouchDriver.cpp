#include "app/TouchDriver.h"

#include <glm/geometric.hpp>

#include "platform/input/Input.h"

namespace app {

void TouchDriver::BeginFrame() {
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
    stickOrigin_ = origin;
    stickAt_ = origin;
    return;
  }
  const engine::Vector2 target = origin + clamped * reach;
  if (target == stickAt_) return;
  input_.QueuePointerMove(kStickFinger, target);
  stickAt_ = target;
}

void TouchDriver::ReleaseStick() {
  if (!stickDown_) return;
  input_.QueuePointerUp(kStickFinger, stickAt_);
  stickDown_ = false;
}

}  // namespace app
