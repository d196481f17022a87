/*
 * Drives one sound through a playing: SetAudioData copies a sound's settings to the source, Play
 * starts it and schedules its end, Update runs the fades and follows a target, and
 * OnAudioFinishPlaying resets the unit and gives it up. The audible volume is a product of three
 * factors, so the caller's volume, the data's and the fade change independently. The scheduled
 * end, a stop and a completed fade-out can compete to finish a unit; inUse_ lets the first one
 * through and turns the rest away. Data must be set before Play, which does nothing without it.
 */
#include "audio/AudioUnit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioManager.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace game {

namespace {
// A source at a pitch near 0 barely advances; its end is still scheduled, at most this far out.
constexpr float kSlowestPitch = 0.01f;
// The end-of-sound call's name, built once: every playing schedules and cancels it.
const std::string kFinishPlaying = "OnAudioFinishPlaying";
}  // namespace

// The registered name has to stay equal to kFinishPlaying, the string that Invoke and CancelInvoke
// are given.
GRENADIER_REFLECT(AudioUnit) { type.Operation("OnAudioFinishPlaying", &AudioUnit::OnAudioFinishPlaying); }

// Looked up on first use and again while the ref is empty; null when the object has no source,
// which callers check for.
engine::AudioSource* AudioUnit::AudioSource() {
  if (!audioSource) audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
  return audioSource.Get();
}

AudioManager* AudioUnit::Manager() const {
  return manager_ ? manager_.Get() : AudioManager::instance.Get();
}

// With a half-finished fade, data volume 0.8 and volume 1, the source gets 0.5 * 0.8 * 1 = 0.4.
void AudioUnit::ApplyVolume() {
  if (engine::AudioSource* source = AudioSource()) source->SetVolume(fadeVolumeMultiplier * dataVolume * volume);
}

// Null data is stored too, and makes a later Play do nothing; the source keeps its former
// settings. The volume is not sent to the source here but when the playing starts.
void AudioUnit::SetAudioData(game::AudioData* data) {
  audioData = engine::Ref<game::AudioData>(data);
  if (!data) return;
  dataVolume = data->Volume();
  dataPitch = data->Pitch();
  engine::AudioSource* source = AudioSource();
  if (!source) return;
  source->SetClip(data->Clip());
  source->SetPitch(pitch * dataPitch);
  source->SetLoop(data->loop);
  source->SetSpatialBlend(data->spatialBlend);
  source->SetOutputAudioMixerGroup(data->mixerGroup.Get());
  int start = 0;
  if (data->randomStartPos)
    if (const engine::AudioClip* clip = source->Clip()) {
      // A draw of 1 would give an index one past the last sample, so 1000 samples are capped at
      // 999.
      const int samples = clip->Samples();
      start = std::min(samples - 1, static_cast<int>(std::floor(runtime().random().Value() * samples)));
    }
  source->SetTimeSamples(start);
  // Keeps the unit silent if SetVolume is called between this configuration and the start of the
  // fade-in.
  if (data->fade.x > 0.f) fadeVolumeMultiplier = 0.f;
}

void AudioUnit::SetVolume(float value) {
  volume = value;
  ApplyVolume();
}

void AudioUnit::SetPitch(float value) {
  pitch = value;
  if (engine::AudioSource* source = AudioSource()) source->SetPitch(dataPitch * value);
}

engine::Vector3 AudioUnit::Position() const { return transform().Position(); }

void AudioUnit::SetPosition(const engine::Vector3& position) { transform().SetPosition(position); }

bool AudioUnit::IsPlaying() {
  engine::AudioSource* source = AudioSource();
  return source && source->IsPlaying();
}

// Starting resets the timers and fade before the volume is applied, then plays, then schedules the
// end. Stopping either finishes at once or, with a fade-out, leaves the work to Update.
void AudioUnit::SetIsPlaying(bool playing) {
  if (!playing) {
    // Stopping a unit that has already finished must not hand it to the pool a second time.
    if (!inUse_) return;
    // The unit stays in use while it fades; Update finishes it when the timer reaches fade.y.
    if (audioData && audioData->fade.y > 0.f) {
      fadingOutTimer = 0.f;
      isFadingOut = true;
      return;
    }
    OnAudioFinishPlaying();
    if (engine::AudioSource* source = AudioSource()) source->Stop();
    return;
  }

  game::AudioData* data = audioData.Get();
  if (!data) return;
  AudioManager* manager = Manager();
  // Started again while waiting in the pool: it must not be handed out from there as well.
  if (pooled_ && manager) manager->TakeFromPool(*this);
  inUse_ = true;
  isFadingOut = false;
  fadingOutTimer = 0.f;
  playingTimer = 0.f;
  fadeVolumeMultiplier = data->fade.x > 0.f ? 0.f : 1.f;
  // Sets the same volume again so that the source receives the product with the new fade
  // multiplier.
  SetVolume(volume);
  curDelay = data->Delay();
  engine::AudioSource* source = AudioSource();
  if (source) {
    source->SetEnabled(true);
    source->PlayDelayed(curDelay);
  }
  // A former playing's end-of-sound call must not cut this one short.
  CancelInvoke(kFinishPlaying);
  // A looping sound gets no scheduled end and plays until it is stopped.
  if (!source || !source->Loop()) {
    const engine::AudioClip* clip = source ? source->Clip() : nullptr;
    const float length = clip ? clip->Length() : 0.f;
    const float rate = std::max(source ? source->Pitch() : 1.f, kSlowestPitch);
    // A delay of 0.5 s and a 3 s clip at pitch 1.5 end after 0.5 + 3 / 1.5 = 2.5 s. Without a clip
    // the unit finishes right after the delay.
    Invoke(kFinishPlaying, curDelay + length / rate);
  }
  if (manager && manager->playingArea) transform().SetParent(manager->playingArea.Get(), true);
}

// The flag is cleared first, so a second call during or after the reset returns at once. The
// fields go back to defaults without touching the source; the next SetAudioData and Play send them
// on.
void AudioUnit::OnAudioFinishPlaying() {
  if (!inUse_) return;
  inUse_ = false;
  CancelInvoke();
  id = -1;
  target.Reset();
  volume = 1.f;
  fadeVolumeMultiplier = 1.f;
  pitch = 1.f;
  isFadingOut = false;
  fadingOutTimer = 0.f;
  AudioManager* manager = Manager();
  // Without recycling the object is destroyed, so the pool must not receive it.
  if (manager && !manager->enableRecycle) {
    runtime().Destroy(gameObject());
    return;
  }
  if (engine::AudioSource* source = AudioSource()) source->SetEnabled(false);
  if (!manager) return;
  manager->ReturnToPool(*this);
  if (manager->idleArea) transform().SetParent(manager->idleArea.Get(), true);
}

void AudioUnit::Update() {
  if (!inUse_) return;
  game::AudioData* data = audioData.Get();
  engine::AudioSource* source = AudioSource();
  if (!data || !source) return;
  const float dt = runtime().time().deltaTime;
  const float fadeIn = data->fade.x;
  const float fadeOut = data->fade.y;

  if (source->IsPlaying()) {
    playingTimer += dt;
    if (engine::Transform* follow = target.Get()) transform().SetPosition(follow->Position());
    if (fadeIn > 0.f && playingTimer < fadeIn) {
      // For a fade-in of 2 s, 0.5 s of playing gives a multiplier of 0.25.
      fadeVolumeMultiplier = playingTimer / fadeIn;
      ApplyVolume();
    }
  }
  if (fadeOut > 0.f && !data->loop)
    if (const engine::AudioClip* clip = source->Clip())
      if (clip->Length() - source->Time() <= fadeOut) isFadingOut = true;
  if (source->IsPlaying() && isFadingOut && fadeOut > 0.f) {
    fadingOutTimer += dt;
    // This runs after the fade-in step, so when both apply in one frame the fade-out value is the
    // one that stays. With fadeOut 2 and 0.5 s elapsed it is 0.75.
    fadeVolumeMultiplier = (fadeOut - fadingOutTimer) / fadeOut;
    ApplyVolume();
    if (fadingOutTimer >= fadeOut) {
      fadingOutTimer = 0.f;
      isFadingOut = false;
      OnAudioFinishPlaying();
      source->Stop();
    }
  }
}

}  // namespace game
