#include "combat/Weapon.h"

namespace game {

GRENADIER_REFLECT(Weapon) {}

}  // namespace game
