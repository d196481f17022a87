/*
 * Hands out sound units, reuses idle ones and starts sounds on them. Play takes a unit from
 * GetIdleAudioUnit, configures it and then switches it on. ReturnToPool and TakeFromPool move
 * units in and out of the idle queue, and a unit's pooled_ flag must agree with its place there,
 * so the two change together. PlayQueued merely stores a request, which Update plays later.
 */
#include "audio/AudioManager.h"

#include <algorithm>

#include "audio/AudioUnit.h"
#include "platform/content/Content.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace game {

using engine::Ref;
using engine::Runtime;
using engine::Vector3;

GRENADIER_REFLECT(AudioManager) {
  type.Field("category", &AudioManager::category)
      .Field("enableRecycle", &AudioManager::enableRecycle)
      .Field("playingArea", &AudioManager::playingArea)
      .Field("idleArea", &AudioManager::idleArea)
      .Field("audioMixer", &AudioManager::audioMixer)
      .Field("audioUnitPrefab", &AudioManager::audioUnitPrefab)
      .Field("playQueueGap", &AudioManager::playQueueGap)
      .Field("playQueueMaxLength", &AudioManager::playQueueMaxLength);
}

Ref<AudioManager> AudioManager::instance;

AudioManager* AudioManager::Instance() {
  if (AudioManager* registered = instance.Get()) return registered;
  Runtime& runtime = Runtime::Current();
  engine::GameObject* original = runtime.content().LoadResource("SYS Audio Manager");
  if (!original) return nullptr;
  engine::GameObject& created = runtime.Instantiate(*original);
  AudioManager* manager = created.GetComponent<AudioManager>();
  if (!manager) {
    runtime.log().LogError("the resource \"SYS Audio Manager\" has no AudioManager");
    // A copy without the component is destroyed, so failed attempts do not pile up in the scene.
    runtime.Destroy(created);
    return nullptr;
  }
  instance = Ref<AudioManager>(manager);
  return manager;
}

void AudioManager::Awake() {
  instance = Ref<AudioManager>(this);
  idleAudioUnits.clear();
}

// Linear in decibels: 0.5 gives -35 dB. Settings outside 0..1 are clamped here, while the setters
// keep the raw value.
float AudioManager::ToDecibels(float setting) { return -70.f + 70.f * std::clamp(setting, 0.f, 1.f); }

void AudioManager::WriteMixer(const char* parameter, float setting) {
  if (engine::AudioMixer* mixer = audioMixer.Get()) mixer->SetFloat(parameter, ToDecibels(setting));
}

void AudioManager::SetMusicVolume(float value) {
  musicVolume = value;
  WriteMixer("Music Volume", value);
  WriteMixer("Overlay Music Volume", value);
}

void AudioManager::SetSfxVolume(float value) {
  sfxVolume = value;
  WriteMixer("Sound FX Volume", value);
  WriteMixer("UI Volume", value);
}

void AudioManager::SetEnvVolume(float value) {
  envVolume = value;
  WriteMixer("Env Volume", value);
}

AudioUnit* AudioManager::GetIdleAudioUnit() {
  if (enableRecycle)
    while (!idleAudioUnits.empty()) {
      Ref<AudioUnit> oldest = idleAudioUnits.front();
      idleAudioUnits.pop_front();
      // A unit destroyed while idle leaves an empty reference; it is discarded and the next oldest
      // is tried.
      if (AudioUnit* unit = oldest.Get()) {
        unit->pooled_ = false;
        return unit;
      }
    }
  if (!audioUnitPrefab) {
    runtime().log().LogError("AudioManager \"" + gameObject().Name() + "\" has no audioUnitPrefab");
    return nullptr;
  }
  engine::GameObject& created = runtime().Instantiate(*audioUnitPrefab);
  AudioUnit* unit = created.GetComponent<AudioUnit>();
  if (!unit) {
    runtime().log().LogError("the audioUnitPrefab of \"" + gameObject().Name() + "\" has no AudioUnit");
    runtime().Destroy(created);
    return nullptr;
  }
  unit->manager_ = Ref<AudioManager>(this);
  audioUnits.emplace_back(unit);
  return unit;
}

void AudioManager::ReturnToPool(AudioUnit& unit) {
  // Without this test a unit returned twice would sit in the queue twice and be handed to two
  // sounds.
  if (unit.pooled_) return;
  unit.pooled_ = true;
  idleAudioUnits.emplace_back(unit);
}

// Unlike GetIdleAudioUnit, this takes out one particular unit, wherever it stands in the queue.
void AudioManager::TakeFromPool(AudioUnit& unit) {
  if (!unit.pooled_) return;
  unit.pooled_ = false;
  idleAudioUnits.erase(std::remove(idleAudioUnits.begin(), idleAudioUnits.end(), Ref<AudioUnit>(unit)),
                       idleAudioUnits.end());
}

AudioUnit* AudioManager::Play(const Ref<AudioData>& audioData, const Vector3& position, float volume) {
  if (!audioData) return nullptr;
  AudioUnit* unit = GetIdleAudioUnit();
  if (!unit) return nullptr;
  // Watches the unit through the calls below: should one of them destroy it, the caller gets null,
  // not a dangling pointer.
  Ref<AudioUnit> alive(unit);
  unit->SetAudioData(audioData.Get());
  unit->SetVolume(volume);
  unit->SetPosition(position);
  unit->SetIsPlaying(true);
  return alive.Get();
}

AudioUnit* AudioManager::Play(const Ref<AudioData>& audioData, float volume) {
  return Play(audioData, Vector3(0.f), volume);
}

AudioUnit* AudioManager::Play(const Ref<AudioData>& audioData) { return Play(audioData, Vector3(0.f), 1.f); }

// An unknown name yields a null sound, for which the full Play returns null.
AudioUnit* AudioManager::Play(const std::string& name) {
  AudioCategory* table = category.Get();
  return table ? Play((*table)[name], Vector3(0.f), 1.f) : nullptr;
}

void AudioManager::PlayQueued(const Vector3& position, const Ref<AudioData>& audioData, float volume) {
  if (static_cast<long long>(playQueue.size()) > playQueueMaxLength) return;
  // The z coordinate is dropped here; Update plays the sound at z = 0.
  playQueue.push_back({engine::Vector2(position.x, position.y), audioData, volume});
}

void AudioManager::Update() {
  if (playQueue.empty()) return;
  // Time counts only while something waits, and at most one request starts per frame. With a gap
  // of 0.1 s and frames of 0.016 s, one starts every seventh frame (0.112 s), as the excess is not
  // carried over.
  playQueueTimer += runtime().time().deltaTime;
  if (playQueueTimer < playQueueGap) return;
  playQueueTimer = 0.f;
  // Copied, because pop_front destroys the element.
  const PlayQueueInfo next = playQueue.front();
  playQueue.pop_front();
  Play(next.audioData, Vector3(next.pos.x, next.pos.y, 0.f), next.volume);
}

}  // namespace game
