#pragma once

#include <optional>
#include <string>

#include "app/Steering.h"
#include "app/TouchDriver.h"

namespace engine {
class GameObject;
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
  // The menu, upgrade and fail pages: true while one of them is up (the stick is let go then).
  bool HandlePages();
  // Taps the centre of the active button under root whose click calls the operation.
  bool TapButton(const engine::GameObject& root, const char* operation);
  bool TapCentre(const engine::GameObject& object);
  bool ReadField(FieldView& view);
  void Steer(const FieldView& view);

  engine::Runtime& runtime_;
  TouchDriver touches_;
  Steering steering_;
  float lastHealth_ = -1.f;
  float underFireTimer_ = 0.f;
  float tapCooldown_ = 0.f;
  float clearedFor_ = 0.f;  // seconds since the last enemy fell
  FieldView view_;          // this frame's, kept so that its storage is reused
};

}  // namespace app
