/*
 * Rolls a sound's varied values and passes playing on to the AudioManager; each roll draws from
 * the runtime's random source, so a caller that needs the same value twice must keep it.
 */
#include "audio/AudioData.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace game {

using engine::Runtime;

GRENADIER_REFLECT(AudioData) {
  type.Field("clips", &AudioData::clips)
      .Field("volume", &AudioData::volume)
      .Field("volumeVariant", &AudioData::volumeVariant)
      .Field("pitch", &AudioData::pitch)
      .Field("pitchVariant", &AudioData::pitchVariant)
      .Field("mixerGroup", &AudioData::mixerGroup)
      .Field("loop", &AudioData::loop)
      .Field("randomStartPos", &AudioData::randomStartPos)
      .Field("delay", &AudioData::delay)
      .Field("fade", &AudioData::fade)
      .Field("spatialBlend", &AudioData::spatialBlend);
}

engine::AudioClip* AudioData::Clip() const {
  Runtime& runtime = Runtime::Current();
  if (clips.empty()) {
    runtime.log().LogWarning("AudioData \"" + Name() + "\" has no clips");
    return nullptr;
  }
  // The upper bound has to be exclusive for the index to stay in range: three clips give 0, 1 or
  // 2.
  return clips[static_cast<size_t>(runtime.random().Range(0, static_cast<int>(clips.size())))].Get();
}

// A volume of 0.9 with a variant of 0.2 rolls between 0.7 and 1.1, and whatever exceeds 1 plays at
// 1.
float AudioData::Volume() const {
  return std::clamp(volume + Runtime::Current().random().Range(-volumeVariant, volumeVariant), 0.f, 1.f);
}

float AudioData::Pitch() const { return pitch + Runtime::Current().random().Range(-pitchVariant, pitchVariant); }

float AudioData::Delay() const { return Runtime::Current().random().Range(delay.x, delay.y); }

AudioUnit* AudioData::Play() { return Play(engine::Vector3(0.f), 1.f); }

AudioUnit* AudioData::Play(const engine::Vector3& position) { return Play(position, 1.f); }

// The shorter overloads end here, with the origin and a volume of 1 filled in.
AudioUnit* AudioData::Play(const engine::Vector3& position, float callerVolume) {
  AudioManager* manager = AudioManager::Instance();
  return manager ? manager->Play(this, position, callerVolume) : nullptr;
}

}  // namespace game
