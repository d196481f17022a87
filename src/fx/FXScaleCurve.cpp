/*
 * Apply replaces the scale instead of compounding it: with mutiplier set, (2, 1, 1) at Awake and
 * curValue 0.5 give (1, 0.5, 0.5).
 */
#include "fx/FXScaleCurve.h"

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"

namespace game {

GRENADIER_REFLECT(FXScaleCurve) { type.Field("mutiplier", &FXScaleCurve::mutiplier); }

void FXScaleCurve::Awake() { originValue = transform().LocalScale(); }

void FXScaleCurve::Apply() { transform().SetLocalScale(curValue * (mutiplier ? originValue : engine::Vector3(1.f))); }

}  // namespace game
