/*
 * Writes the curve value computed by the base class to a light, by default as a factor on the
 * intensity that Awake recorded. Without a light, Apply does nothing.
 */
#include "fx/FXIntensityCurve.h"

#include "platform/object/Reflection.h"
#include "platform/render/Light.h"

namespace game {

GRENADIER_REFLECT(FXIntensityCurve) { type.Field("mutiplier", &FXIntensityCurve::mutiplier); }

void FXIntensityCurve::Awake() {
  light = engine::Ref<engine::Light>(GetComponent<engine::Light>());
  if (light) originValue = light->Intensity();
}

void FXIntensityCurve::Apply() {
  if (engine::Light* target = light.Get()) target->SetIntensity(curValue * (mutiplier ? originValue : 1.f));
}

}  // namespace game
