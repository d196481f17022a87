#pragma once

#include "audio/AudioData.h"
#include "platform/audio/AudioSource.h"
#include "platform/object/Component.h"
#include "platform/object/Transform.h"

namespace game {

class AudioManager;

// One pooled sound: an object with an audio source, configured from an AudioData for each playing. It
// returns itself to its manager's pool when the sound ends.
//
// A unit is in use from its start until it finishes; only then does it enter the idle pool, and only
// once: finishing or stopping a unit that is not in use does nothing. A non-looping sound finishes
// after its start delay plus the clip's length divided by the source's pitch, when it has really been
// heard to its end; starting a unit again cancels the end of its former playing.
class AudioUnit : public engine::Component {
  GRENADIER_OBJECT(AudioUnit, engine::Component)

 public:
  game::AudioData* AudioData() const { return audioData.Get(); }
  // Configures the unit with fresh random variation (clip, loudness, pitch, start position).
  void SetAudioData(game::AudioData* data);
  engine::AudioSource* AudioSource();
  engine::Transform* Target() const { return target.Get(); }
  void SetTarget(engine::Transform* transform) { target = engine::Ref<engine::Transform>(transform); }
  float Volume() const { return volume; }
  void SetVolume(float value);
  float Pitch() const { return pitch; }
  void SetPitch(float value);
  engine::Vector3 Position() const;
  void SetPosition(const engine::Vector3& position);
  bool IsPlaying();
  void SetIsPlaying(bool playing);
  void Play() { SetIsPlaying(true); }
  void Stop() { SetIsPlaying(false); }
  // Ends the unit's use and hands it back to the pool (or destroys it when recycling is off).
  void OnAudioFinishPlaying();

  // Whether the unit is between its start and its finish.
  bool InUse() const { return inUse_; }

  void Update() override;

  int id = -1;
  engine::Ref<game::AudioData> audioData;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<engine::Transform> target;
  float volume = 1.f;
  float dataVolume = 1.f;
  float fadeVolumeMultiplier = 1.f;
  float pitch = 1.f;
  float dataPitch = 1.f;
  float playingTimer = 0.f;
  float fadingOutTimer = 0.f;
  bool isFadingOut = false;
  float curDelay = 0.f;

 private:
  friend class AudioManager;
  void ApplyVolume();
  AudioManager* Manager() const;

  engine::Ref<AudioManager> manager_;  // the manager that made it
  bool inUse_ = false;
  bool pooled_ = false;  // waiting in the manager's idle queue
};

}  // namespace game
