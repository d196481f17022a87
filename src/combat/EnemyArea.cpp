#include "combat/EnemyArea.h"

namespace game {

GRENADIER_REFLECT(EnemyArea) {}

}  // namespace game
