#pragma once

#include <string>

#include "audio/AudioData.h"
#include "platform/content/DataAsset.h"
#include "platform/object/GameObject.h"

namespace game {

// One kind of bomb: its blast, its fuse, the soldier's reload after throwing it, its sounds and its
// templates.
class BombData : public engine::DataAsset {
  GRENADIER_OBJECT(BombData, engine::DataAsset)

 public:
  // Time: explodes when the fuse passes detonateTime. Impact: explodes on its first collision after
  // the throw.
  enum class DetonateType { Time = 0, Impact = 1 };

  std::string name;
  float damage = 0.f;
  float radius = 0.f;
  int buildingDamage = 0;
  float buildingDamageRadius = 0.f;
  DetonateType detonateType = DetonateType::Time;
  float detonateTime = 3.f;
  float reloadTime = 1.f;
  engine::Ref<AudioData> audioThrow;
  engine::Ref<AudioData> audioExplosion;
  engine::Ref<engine::GameObject> bombPrefab;
  engine::Ref<engine::GameObject> explosionPrefab;
};

GRENADIER_ENUM(BombData::DetonateType, {"Time", 0}, {"Impact", 1})

}  // namespace game
