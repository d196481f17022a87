#pragma once

#include "platform/object/Component.h"

namespace game {

// A marker for weapon objects; it has no behaviour of its own.
class Weapon : public engine::Component {
  GRENADIER_OBJECT(Weapon, engine::Component)
};

}  // namespace game
