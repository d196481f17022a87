/*
 * Keeps the cartridge's visibility in step with the loaded flag and restores both on a timer.
 * While the weapon is unloaded, Update adds up frame time and calls SetLoaded once
 * LOAD_DISPLAY_TIME has passed.
 */
#include "combat/EnemyWeapon.h"

#include "audio/AudioData.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(EnemyWeapon) {
  type.Field("muzzle", &EnemyWeapon::muzzle)
      .Field("bullet", &EnemyWeapon::bullet)
      .Field("audioFire", &EnemyWeapon::audioFire)
      .Field("audioFireBass", &EnemyWeapon::audioFireBass)
      .Field("bulletPrefab", &EnemyWeapon::bulletPrefab)
      .Field("muzzleFlarePrefab", &EnemyWeapon::muzzleFlarePrefab);
}

void EnemyWeapon::SetLoaded(bool value) {
  loaded = value;
  if (engine::Transform* cartridge = bullet.Get()) cartridge->gameObject().SetActive(value);
}

void EnemyWeapon::Update() {
  // The flag begins false, so a new weapon goes through this wait too.
  if (loaded) return;
  loadTimer += runtime().time().deltaTime;
  if (loadTimer > LOAD_DISPLAY_TIME) {
    loadTimer = 0.f;
    SetLoaded(true);
  }
}

}  // namespace game
