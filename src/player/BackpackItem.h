#pragma once

#include "platform/object/Component.h"
#include "player/Item.h"

namespace game {

// A model shown in one of the soldier's backpack slots, standing for one kind of item.
class BackpackItem : public engine::Component {
  GRENADIER_OBJECT(BackpackItem, engine::Component)

 public:
  ItemType type = ItemType::DogTag;
};

}  // namespace game
