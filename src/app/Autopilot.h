#pragma once

#include <optional>
#include <string>

#include "app/Steering.h"
#include "app/TouchDriver.h"

namespace engine {
class Runtime;
}

namespace app {

// Plays the game through its touch screen: taps the start button, steers the joystick in a level,
// buys the first affordable skill on the upgrade page and taps restart on the fail page. It reads
// the scene as a player reads the screen and answers only with pointer events.
class Autopilot {
 public:
  explicit Autopilot(engine::Runtime& runtime);
  Autopilot(const Autopilot&) = delete;

  // Before each frame: looks at what the last frame left and queues this frame's touches.
  void BeforeFrame();

  const TouchDriver& Touches() const { return touches_; }
  Steering::Intent Intent() const { return steering_.LastIntent(); }

 private:
  bool ReadField(FieldView& view);
  void Steer(const FieldView& view);

  engine::Runtime& runtime_;
  TouchDriver touches_;
  Steering steering_;
  float lastHealth_ = -1.f;
  float underFireTimer_ = 0.f;
};

}  // namespace app
