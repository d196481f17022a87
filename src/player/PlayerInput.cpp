#include "player/PlayerInput.h"

#include "platform/input/Joystick.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "player/Player.h"
#include "ui/UIGame.h"

namespace game {

GRENADIER_REFLECT(PlayerInput) {
  type.Field("lerp", &PlayerInput::lerp);
}

namespace {

// The UI root's joystick direction; zero without a UI root or while it has no joystick.
template <class UI>
engine::Vector2 StickDirection(const UI* ui) {
  if constexpr (requires { ui->joystick.Get(); }) {
    if (ui)
      if (const engine::Joystick* stick = ui->joystick.Get()) return stick->Direction();
  }
  return {0.f, 0.f};
}

}  // namespace

void PlayerInput::Awake() {
  player = GetComponentInParent<Player>();
}

void PlayerInput::Update() {
  const Player* soldier = player.Get();
  if (!soldier || !(soldier->HP() > 0.f)) return;
  const engine::Vector2 stick = StickDirection(UIGame::instance.Get());
  const float t = engine::math::Clamp01(lerp * runtime().time().deltaTime);
  input += (stick - input) * t;
}

}  // namespace game
