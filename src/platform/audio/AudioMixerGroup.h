#pragma once

#include <string>

#include "platform/object/Object.h"
#include "platform/object/Reflection.h"

namespace engine {

class AudioMixer;

// A bus of an AudioMixer. Its level is the mixer's exposed parameter of the group, in decibels; sources
// routed to it are scaled by that level.
class AudioMixerGroup : public Object {
  GRENADIER_OBJECT(AudioMixerGroup, Object)

 public:
  AudioMixerGroup() = default;

  AudioMixer* audioMixer() const { return mixer_; }
  const std::string& ExposedParameter() const { return parameter_; }
  float Decibels() const { return decibels_; }
  // The linear factor of the level: 0 dB is 1; -80 dB and below are silence.
  float Gain() const { return gain_; }

 private:
  friend class AudioMixer;
  void SetDecibels(float decibels);

  AudioMixer* mixer_ = nullptr;
  std::string parameter_;
  float decibels_ = 0.f;
  float gain_ = 1.f;
};

}  // namespace engine
