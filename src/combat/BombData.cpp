/*
 * Registers the settings of a bomb kind by name for reflection; Bomb reads them to decide when to
 * detonate, how far the blast reaches and how hard it hits buildings and enemies.
 */
#include "combat/BombData.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(BombData) {
  type.Field("name", &BombData::name)
      .Field("damage", &BombData::damage)
      .Field("radius", &BombData::radius)
      .Field("buildingDamage", &BombData::buildingDamage)
      .Field("buildingDamageRadius", &BombData::buildingDamageRadius)
      .Field("detonateType", &BombData::detonateType)
      .Field("detonateTime", &BombData::detonateTime)
      .Field("reloadTime", &BombData::reloadTime)
      .Field("audioThrow", &BombData::audioThrow)
      .Field("audioExplosion", &BombData::audioExplosion)
      .Field("bombPrefab", &BombData::bombPrefab)
      .Field("explosionPrefab", &BombData::explosionPrefab);
}

}  // namespace game
