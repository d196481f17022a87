#include "destruction/BuildingArea.h"

namespace game {

GRENADIER_REFLECT(BuildingArea) {}

}  // namespace game
