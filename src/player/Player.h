#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace game {

// The soldier the user steers.
//
// Not finished: so far this holds the designer fields whose types exist and the health value, whose
// fall to 0 fails the level. Targeting, the throw cycle, the carried bomb, the health bar, the
// "Die" trigger, the mover's speed and the fields whose types come with other subsystems (bomb
// data, collider, circle renderer, animator, sounds, input, mover) are still to be written with the
// player code.
class Player : public engine::Component {
  GRENADIER_OBJECT(Player, engine::Component)

 public:
  static const engine::Vector2 THROW_ANGULAR_VEL;  // (-10, 10) radians per second on each axis
  static constexpr float FIND_TARGET_TICK = 1.f;
  static constexpr float ATTACK_TICK = 0.5f;

  float maxHp = 100.f;
  float fov = 90.f;
  engine::Vector3 healthBarOffset{0.f, 0.f, 0.f};
  float healthBarWidth = 0.f;
  std::vector<engine::Ref<engine::GameObject>> backpackPosList;
  engine::Ref<engine::GameObject> movementRoot;
  engine::Ref<engine::GameObject> bombSlot;
  engine::Ref<engine::GameObject> itemCollectPos;

  float HP() const { return hp; }
  // So far: clamps to at least 0, stores, and fails the level when the value reaches 0.
  void SetHP(float value);

 private:
  float hp = 0.f;
};

}  // namespace game
