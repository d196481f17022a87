/*
 * Registers EnemyArea for reflection with no fields of its own.
 */
#include "combat/EnemyArea.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(EnemyArea) {}

}  // namespace game
