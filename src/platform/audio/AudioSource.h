#pragma once

#include "platform/object/Component.h"

namespace engine {

// Plays an audio clip from its object's position.
class AudioSource : public Component {
  GRENADIER_OBJECT(AudioSource, Component)

 public:
  float Volume() const { return volume_; }
  void SetVolume(float volume) { volume_ = volume; }
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch) { pitch_ = pitch; }

 private:
  float volume_ = 1.f;
  float pitch_ = 1.f;
};

}  // namespace engine
