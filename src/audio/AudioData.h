#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/content/DataAsset.h"
#include "platform/math/Math.h"

namespace game {

class AudioUnit;

// One sound of the game: alternative clips and the spread of loudness, pitch, delay and fades with which
// each playing is varied.
class AudioData : public engine::DataAsset {
  GRENADIER_OBJECT(AudioData, engine::DataAsset)

 public:
  // The groups of the game's mixer.
  enum class MixerGroup { SoundFX = 0, Music = 1, UI = 2, Env = 3, OverlayMusic = 4 };

  // Each read rolls anew.
  engine::AudioClip* Clip() const;  // null (and a warning) when there are no clips
  float Volume() const;             // volume ± volumeVariant, clamped to 0..1
  float Pitch() const;              // pitch ± pitchVariant
  float Delay() const;              // between delay.x and delay.y

  // Plays through the audio manager (created on first use); null when there is none.
  AudioUnit* Play();
  AudioUnit* Play(const engine::Vector3& position);
  AudioUnit* Play(const engine::Vector3& position, float callerVolume);

  // Designer fields.
  std::vector<engine::Ref<engine::AudioClip>> clips;
  float volume = 1.f;
  float volumeVariant = 0.f;
  float pitch = 1.f;
  float pitchVariant = 0.f;
  engine::Ref<engine::AudioMixerGroup> mixerGroup;
  bool loop = false;
  bool randomStartPos = false;
  engine::Vector2 delay{0.f, 0.f};
  engine::Vector2 fade{0.f, 0.f};
  float spatialBlend = 1.f;
};

GRENADIER_ENUM(AudioData::MixerGroup, {"SoundFX", 0}, {"Music", 1}, {"UI", 2}, {"Env", 3}, {"OverlayMusic", 4})

}  // namespace game
