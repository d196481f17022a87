#include "player/Player.h"

#include <algorithm>

#include "core/GameManager.h"

namespace game {

GRENADIER_REFLECT(Player) {
  type.Field("maxHp", &Player::maxHp)
      .Field("fov", &Player::fov)
      .Field("healthBarOffset", &Player::healthBarOffset)
      .Field("healthBarWidth", &Player::healthBarWidth)
      .Field("backpackPosList", &Player::backpackPosList)
      .Field("movementRoot", &Player::movementRoot)
      .Field("bombSlot", &Player::bombSlot)
      .Field("itemCollectPos", &Player::itemCollectPos);
}

const engine::Vector2 Player::THROW_ANGULAR_VEL{-10.f, 10.f};

void Player::SetHP(float value) {
  value = std::max(value, 0.f);
  if (value == hp) return;
  hp = value;
  if (hp == 0.f)
    if (GameManager* manager = GameManager::instance.Get()) manager->GameFailed();
}

}  // namespace game
