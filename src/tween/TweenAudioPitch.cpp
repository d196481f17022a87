/*
 * Connects FloatTween to the pitch of an audio source found once in Awake.
 */
#include "tween/TweenAudioPitch.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenAudioPitch) {}

// Both times are 0, so transitions have no length until a duration is set.
TweenAudioPitch::TweenAudioPitch() {
  valueIn = 2.f;
  valueOut = 1.f;
  timeIn = 0.f;
  timeOut = 0.f;
}

void TweenAudioPitch::Awake() { audioSource = GetComponent<engine::AudioSource>(); }

// Leaves value untouched when it returns false.
bool TweenAudioPitch::ReadTarget(float& value) const {
  const engine::AudioSource* target = audioSource.Get();
  if (target) value = target->Pitch();
  return target != nullptr;
}

void TweenAudioPitch::WriteTarget(float value) {
  if (auto* target = audioSource.Get()) target->SetPitch(value);
}

}  // namespace game
