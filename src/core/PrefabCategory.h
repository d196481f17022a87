#pragma once

#include "platform/content/DataAsset.h"
#include "platform/object/GameObject.h"

namespace game {

// Object templates the game spawns by kind.
class PrefabCategory : public engine::DataAsset {
  GRENADIER_OBJECT(PrefabCategory, engine::DataAsset)

 public:
  engine::Ref<engine::GameObject> itemDogTag;      // dropped by a dead enemy
  engine::Ref<engine::GameObject> itemDogTagGold;  // nothing spawns it
};

}  // namespace game
