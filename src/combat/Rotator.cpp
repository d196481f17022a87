/*
 * Turns the object a little on each update, scaled by the frame time so speed does not depend on
 * frame rate.
 */
#include "combat/Rotator.h"

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(Rotator) {
  type.Field("_rot", &Rotator::_rot);
}

void Rotator::Update() {
  transform().Rotate(_rot * runtime().time().deltaTime, engine::Space::Self);
}

}  // namespace game
