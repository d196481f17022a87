#pragma once

#include "platform/character/CharacterInputSource.h"
#include "platform/math/Math.h"

namespace game {

class Player;

// The soldier's input source for the character mover: the on-screen joystick's direction, smoothed.
// The axes freeze at their last value once the soldier is dead.
class PlayerInput : public engine::CharacterInputSource {
  GRENADIER_OBJECT(PlayerInput, engine::CharacterInputSource)

 public:
  float lerp = 3.f;

  engine::Vector2 Input() const { return input; }
  float HorizontalAxis() const override { return input.x; }
  float VerticalAxis() const override { return input.y; }
  bool JumpPressed() const override { return false; }

  void Awake() override;
  void Update() override;

 private:
  engine::Ref<Player> player;
  engine::Vector2 input{0.f, 0.f};
};

}  // namespace game
