/*
 * Registers the component with reflection, with no fields to expose.
 */
#include "destruction/BuildingArea.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(BuildingArea) {}

}  // namespace game
