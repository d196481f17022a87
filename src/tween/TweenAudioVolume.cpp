/*
 * Connects FloatTween to the volume of an audio source found once in Awake.
 */
#include "tween/TweenAudioVolume.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenAudioVolume) {}

// With multiplier set, these defaults mean twice the origin volume for in and the origin itself
// for out.
TweenAudioVolume::TweenAudioVolume() {
  valueIn = 2.f;
  valueOut = 1.f;
  timeIn = 0.f;
  timeOut = 0.f;
}

void TweenAudioVolume::Awake() { audioSource = GetComponent<engine::AudioSource>(); }

bool TweenAudioVolume::ReadTarget(float& value) const {
  const engine::AudioSource* target = audioSource.Get();
  if (target) value = target->Volume();
  return target != nullptr;
}

void TweenAudioVolume::WriteTarget(float value) {
  if (auto* target = audioSource.Get()) target->SetVolume(value);
}

}  // namespace game
