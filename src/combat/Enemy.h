#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/object/Transform.h"

namespace game {

// An enemy soldier under the level's EnemyArea.
//
// Not finished: so far this holds the designer fields and the health value that the game manager
// counts. The health reactions and death sequence, sight checks, turning, engagement, firing, item
// drop and the fields whose types come with other subsystems (animator, renderer, raycaster, sounds,
// weapon, agent, collider, health bar, target) are still to be written with the combat code.
class Enemy : public engine::Component {
  GRENADIER_OBJECT(Enemy, engine::Component)

 public:
  static constexpr float DEAD_SINK_TIME = 3.f;
  static constexpr float DEAD_SINK_SPEED = 0.2f;
  static const engine::Vector2 ITEM_DROP_SPEED;  // (8, 15)

  int maxHp = 100;
  float fireOffset = 0.1f;
  int itemAmount = 0;
  int itemCount = 0;
  float reactTime = 0.5f;
  float ceaseTime = 1.f;
  float fireInterval = 0.1f;
  float reloadInterval = 1.f;
  int bulletPerClip = 3;
  engine::Vector3 aimRotOffset{0.f, 0.f, 0.f};
  engine::Vector3 healthBarOffset{0.f, 0.f, 0.f};
  float healthBarWidth = 0.f;
  engine::Ref<engine::Transform> movementRoot;
  engine::Ref<engine::Transform> weaponSlot;

  int HP() const { return hp; }
  // So far only stores the value, clamped to at least 0.
  void SetHP(int value);

 private:
  int hp = 0;
};

}  // namespace game
