#pragma once

#include "platform/object/Component.h"

namespace game {

// Marks the container of a level's enemies: each direct child is one enemy.
class EnemyArea : public engine::Component {
  GRENADIER_OBJECT(EnemyArea, engine::Component)
};

}  // namespace game
