/*
 * Registers the component type with the reflection system, without any fields.
 */
#include "combat/Weapon.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(Weapon) {}

}  // namespace game
