/*
 * Starts, seeks and stops the playback of a source, while the AudioSystem moves it forward. Begin
 * and PlayOneShot check the source and the clip, set the playback state, take a fresh voice id and
 * list the source with the system, whose Update reads and advances that state each frame. Stop
 * just resets the state; the system drops the source from its list on its next pass.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(AudioSource) {
  type.Field("clip", &AudioSource::clip_)
      .Field("outputAudioMixerGroup", &AudioSource::output_)
      .Field("volume", &AudioSource::volume_)
      .Field("pitch", &AudioSource::pitch_)
      .Field("loop", &AudioSource::loop_)
      .Field("playOnAwake", &AudioSource::playOnAwake_)
      .Field("spatialBlend", &AudioSource::spatialBlend_)
      .Field("minDistance", &AudioSource::minDistance_)
      .Field("maxDistance", &AudioSource::maxDistance_);
}

void AudioSource::SetClip(AudioClip* clip) {
  // Setting the same clip again changes nothing, so a running playback goes on.
  if (clip == clip_.Get()) return;
  clip_ = Ref<AudioClip>(clip);
  playing_ = false;
  delay_ = 0.f;
  position_ = 0.0;
}

int AudioSource::TimeSamples() const { return static_cast<int>(position_); }

void AudioSource::SetTimeSamples(int samples) {
  const AudioClip* clip = Clip();
  // A clip of 100 sample frames accepts 0..99; with no clip the position can only be 0.
  const int last = clip ? std::max(0, clip->Samples() - 1) : 0;
  position_ = std::clamp(samples, 0, last);
  seeked_ = true;
}

float AudioSource::Time() const {
  const AudioClip* clip = Clip();
  return clip && clip->Frequency() > 0 ? static_cast<float>(position_ / clip->Frequency()) : 0.f;
}

void AudioSource::SetTime(float seconds) {
  const AudioClip* clip = Clip();
  if (!clip) return;
  SetTimeSamples(static_cast<int>(std::floor(static_cast<double>(seconds) * clip->Frequency())));
}

bool AudioSource::CanPlay(const char* what) {
  if (IsActiveAndEnabled()) return true;
  runtime().log().LogWarning(std::string("Can not ") + what + " a disabled audio source (\"" + gameObject().Name() + "\")");
  return false;
}

void AudioSource::Play() { Begin(0.f); }

void AudioSource::PlayDelayed(float delay) { Begin(std::max(0.f, delay)); }

void AudioSource::Begin(float delay) {
  if (!CanPlay("play")) return;
  AudioClip* clip = Clip();
  if (!clip) return;
  if (!clip->LoadAudioData() || clip->Samples() == 0) return;
  // Playing again restarts, unless a position was chosen since.
  if ((playing_ && !seeked_) || position_ >= clip->Samples()) position_ = 0.0;
  // The seek is used up by this start: after SetTimeSamples(500) on a playing source, the first
  // Play starts at 500 and a second one at 0.
  seeked_ = false;
  playing_ = true;
  delay_ = delay;
  // A new id makes the OpenAL device treat this as a new playing; under the old id it would carry
  // on from where it was.
  voice_ = runtime().audio().NextVoiceId();
  runtime().audio().List(*this);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!clip || !CanPlay("play a one-shot on")) return;
  if (!clip->LoadAudioData() || clip->Samples() == 0) return;
  // Each one-shot has its own position and id, so several of the same clip can overlap.
  oneShots_.push_back({Ref<AudioClip>(clip), 0.0, volumeScale, runtime().audio().NextVoiceId()});
  runtime().audio().List(*this);
}

void AudioSource::Stop() {
  playing_ = false;
  delay_ = 0.f;
  position_ = 0.0;
  oneShots_.clear();
}

void AudioSource::OnEnable() {
  if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
