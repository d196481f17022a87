/*
 * Keeps a group's decibel level and the linear gain derived from it in step.
 */
#include "platform/audio/AudioMixerGroup.h"
#include "platform/object/Reflection.h"

#include <cmath>

namespace engine {

GRENADIER_REFLECT(AudioMixerGroup) {}

void AudioMixerGroup::SetDecibels(float decibels) {
  decibels_ = decibels;
  // -20 dB gives 10^-1 = 0.1; at -80 dB the formula would still leave 0.0001.
  gain_ = decibels <= -80.f ? 0.f : std::pow(10.f, decibels / 20.f);
}

}  // namespace engine
