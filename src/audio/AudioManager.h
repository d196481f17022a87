#pragma once

#include <deque>
#include <string>
#include <vector>

#include "audio/AudioCategory.h"
#include "audio/AudioData.h"
#include "platform/audio/AudioMixer.h"
#include "platform/object/Component.h"
#include "platform/object/Transform.h"

namespace game {

class AudioUnit;

// Where sounds start: a first-in-first-out pool of sound units, the game's volume settings on the
// mixer, and a play queue that spreads bursts of requests over time. Created from the resource template
// "SYS Audio Manager" when none exists; it lives and dies with the scene that holds it.
class AudioManager : public engine::Component {
  GRENADIER_OBJECT(AudioManager, engine::Component)

 public:
  struct PlayQueueInfo {
    engine::Vector2 pos;
    engine::Ref<AudioData> audioData;
    float volume = 1.f;
  };

  static constexpr float AUDIO_RANGE_MAX = 40.f;
  static constexpr float AUDIO_RANGE_MAX_SQUARE = 1600.f;
  static engine::Ref<AudioManager> instance;

  // The registered manager, created from the template when none is registered or it was destroyed;
  // null when the template cannot be had.
  static AudioManager* Instance();

  float MusicVolume() const { return musicVolume; }
  void SetMusicVolume(float value);
  float SfxVolume() const { return sfxVolume; }
  void SetSfxVolume(float value);
  float EnvVolume() const { return envVolume; }
  void SetEnvVolume(float value);

  AudioUnit* GetIdleAudioUnit();
  int NextAudioID() { return ++audioID; }

  // Null when the sound is missing (or no unit can be made).
  AudioUnit* Play(const engine::Ref<AudioData>& audioData, const engine::Vector3& position, float volume);
  AudioUnit* Play(const engine::Ref<AudioData>& audioData, float volume);
  AudioUnit* Play(const engine::Ref<AudioData>& audioData);
  AudioUnit* Play(const std::string& name);
  void PlayQueued(const engine::Vector3& position, const engine::Ref<AudioData>& audioData, float volume);

  void Awake() override;
  void Update() override;

  // Designer fields.
  engine::Ref<AudioCategory> category;
  bool enableRecycle = true;
  engine::Ref<engine::Transform> playingArea;
  engine::Ref<engine::Transform> idleArea;
  engine::Ref<engine::AudioMixer> audioMixer;
  engine::Ref<engine::GameObject> audioUnitPrefab;
  float playQueueGap = 0.f;
  int playQueueMaxLength = 0;

  // Run-time state.
  std::vector<engine::Ref<AudioUnit>> audioUnits;
  std::deque<engine::Ref<AudioUnit>> idleAudioUnits;
  std::deque<PlayQueueInfo> playQueue;

 private:
  friend class AudioUnit;
  // The mixer level of a 0..1 setting: -70 dB at 0 to 0 dB at 1.
  static float ToDecibels(float setting);
  void WriteMixer(const char* parameter, float setting);
  void ReturnToPool(AudioUnit& unit);
  void TakeFromPool(AudioUnit& unit);

  float musicVolume = 1.f;
  float sfxVolume = 1.f;
  float envVolume = 1.f;
  float playQueueTimer = 0.f;
  int audioID = 0;
};

}  // namespace game
