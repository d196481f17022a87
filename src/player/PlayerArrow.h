#pragma once

#include "platform/object/Component.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

// The ground arrow under the soldier: red towards the nearest living enemy, green towards the portal
// once none is left, shown only while its goal is off screen. It also switches the portal, every
// frame, on exactly when no living enemy is left.
class PlayerArrow : public engine::Component {
  GRENADIER_OBJECT(PlayerArrow, engine::Component)

 public:
  static constexpr float HEIGHT = -3.5f;
  static inline const engine::Color ENEMY_COLOR{1.f, 0.f, 0.f, 1.f};
  static inline const engine::Color PORTAL_COLOR{0.f, 1.f, 0.f, 1.f};

  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
};

}  // namespace game
