#pragma once

#include "platform/object/Component.h"

namespace game {

// Marks the container of a level's buildings.
class BuildingArea : public engine::Component {
  GRENADIER_OBJECT(BuildingArea, engine::Component)
};

}  // namespace game
