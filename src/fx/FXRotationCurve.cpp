/*
 * Remembers the local angles in Awake, then Apply writes all three axes each time, so a turn made
 * elsewhere is overwritten on the unchosen axes too.
 */
#include "fx/FXRotationCurve.h"

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"

namespace game {

GRENADIER_REFLECT(FXRotationCurve) {
  type.Field("x", &FXRotationCurve::x).Field("y", &FXRotationCurve::y).Field("z", &FXRotationCurve::z);
}

void FXRotationCurve::Awake() { originValue = transform().LocalEulerAngles(); }

void FXRotationCurve::Apply() {
  transform().SetLocalEulerAngles(
      {x ? curValue : originValue.x, y ? curValue : originValue.y, z ? curValue : originValue.z});
}

}  // namespace game
