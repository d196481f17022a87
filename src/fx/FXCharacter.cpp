/*
 * Exposes one animator reference to reflection and adds no behaviour.
 */
#include "fx/FXCharacter.h"

#include "platform/animation/Animator.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(FXCharacter) { type.Field("animator", &FXCharacter::animator); }

}  // namespace game
