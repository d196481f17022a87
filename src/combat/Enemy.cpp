#include "combat/Enemy.h"

#include <algorithm>

namespace game {

GRENADIER_REFLECT(Enemy) {
  type.Field("maxHp", &Enemy::maxHp)
      .Field("fireOffset", &Enemy::fireOffset)
      .Field("itemAmount", &Enemy::itemAmount)
      .Field("itemCount", &Enemy::itemCount)
      .Field("reactTime", &Enemy::reactTime)
      .Field("ceaseTime", &Enemy::ceaseTime)
      .Field("fireInterval", &Enemy::fireInterval)
      .Field("reloadInterval", &Enemy::reloadInterval)
      .Field("bulletPerClip", &Enemy::bulletPerClip)
      .Field("aimRotOffset", &Enemy::aimRotOffset)
      .Field("healthBarOffset", &Enemy::healthBarOffset)
      .Field("healthBarWidth", &Enemy::healthBarWidth)
      .Field("movementRoot", &Enemy::movementRoot)
      .Field("weaponSlot", &Enemy::weaponSlot);
}

const engine::Vector2 Enemy::ITEM_DROP_SPEED{8.f, 15.f};

void Enemy::SetHP(int value) {
  hp = std::max(value, 0);
}

}  // namespace game
