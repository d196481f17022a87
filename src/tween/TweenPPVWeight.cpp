/*
 * Ties a float tween to the weight of the post-processing volume found on the same object in
 * Awake; without a volume, reads report false and writes do nothing.
 */
#include "tween/TweenPPVWeight.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenPPVWeight) {}

void TweenPPVWeight::Awake() { postProcessVolume = GetComponent<engine::PostProcessVolume>(); }

bool TweenPPVWeight::ReadTarget(float& value) const {
  const engine::PostProcessVolume* target = postProcessVolume.Get();
  // value stays untouched when there is no volume, so a caller must check the result before using
  // it.
  if (target) value = target->Weight();
  return target != nullptr;
}

void TweenPPVWeight::WriteTarget(float value) {
  if (auto* target = postProcessVolume.Get()) target->SetWeight(value);
}

}  // namespace game
