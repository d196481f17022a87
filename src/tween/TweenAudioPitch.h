/*
 * Plugs an audio source's pitch into FloatTween, which keeps the state and combination rule and
 * reaches the pitch through the two protected overrides.
 */
#pragma once

#include "platform/audio/AudioSource.h"
#include "tween/FloatTween.h"

namespace game {

// Animates its object's audio source's pitch.
class TweenAudioPitch : public FloatTween {
  GRENADIER_OBJECT(TweenAudioPitch, FloatTween)

 public:
  TweenAudioPitch();
  void Awake() override;

 protected:
  bool ReadTarget(float& value) const override;
  void WriteTarget(float value) override;

 private:
  engine::Ref<engine::AudioSource> audioSource;
};

}  // namespace game
