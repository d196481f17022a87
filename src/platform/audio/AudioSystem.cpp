/*
 * Gathers the playing sources into one list of voices per frame and hands it to the output device
 * and, while recording, to a software mix written as WAV. Sources enter through List when they
 * start and leave in Update once they have stopped playing. Update takes a source's voices before
 * it advances the source, so a sound started during the frame is submitted from its starting
 * position. The playback position kept in the source is moved here by the clock, without asking
 * the device.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenAlDevice.h"
#include "platform/audio/SoftLimiter.h"
#include "platform/audio/SoftwareMixer.h"
#include "platform/audio/WavWriter.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {

// The state of one recording. `seconds` and `frames` are running totals since its start, from
// which Record works out how many sample frames are due.
struct AudioSystem::Recorder {
  explicit Recorder(int rate) : mixer(rate), limiter(rate) {}
  SoftwareMixer mixer;
  SoftLimiter limiter;  // the master bus
  WavWriter wav;
  std::string path;
  double seconds = 0.0;
  long long frames = 0;
  std::vector<float> buffer;
};

AudioSystem::AudioSystem(Runtime& runtime) : runtime_(runtime) {
  // OpenAL is reached only when a window asks for sound: headless runs and tests have no sound card.
  if (runtime.Options().windowed) device_ = OpenOpenAlDevice(runtime.log());
  // device_ is never left null, so Update and DeviceName use it without a check.
  if (device_) deviceIsNull_ = false;
  else device_ = std::make_unique<NullAudioDevice>();
}

AudioSystem::~AudioSystem() {
  if (recorder_) FinishRecording();
}

void AudioSystem::UseDevice(std::unique_ptr<AudioDevice> device) {
  if (!device) device = std::make_unique<NullAudioDevice>();
  // Found by type, so a NullAudioDevice passed in by the caller also spares Update the work of
  // building voices.
  deviceIsNull_ = dynamic_cast<NullAudioDevice*>(device.get()) != nullptr;
  device_ = std::move(device);
}

bool AudioSystem::StartRecording(const std::string& path, int sampleRate) {
  // A recording still running is completed first, even when the new one then fails to start.
  if (recorder_) FinishRecording();
  if (sampleRate < 8000 || sampleRate > 192000) {
    runtime_.log().LogError(fmt::format("audio recording: sample rate {} Hz is not 8000..192000", sampleRate));
    return false;
  }
  // Prepared aside and moved to recorder_ only once the file is open, so a failure leaves no
  // half-started recording.
  auto recorder = std::make_unique<Recorder>(sampleRate);
  if (!recorder->wav.Open(path, sampleRate, 2)) {
    runtime_.log().LogError(fmt::format("audio recording: cannot write \"{}\"", path));
    return false;
  }
  recorder->path = path;
  recorder_ = std::move(recorder);
  return true;
}

bool AudioSystem::FinishRecording() {
  if (!recorder_) return false;
  const bool ok = recorder_->wav.Close();
  if (!ok) runtime_.log().LogError(fmt::format("audio recording: \"{}\" could not be completed", recorder_->path));
  recorder_.reset();
  return ok;
}

AudioListener* AudioSystem::Listener() const {
  // Searched from the newest end, skipping references whose listener is gone; when the newest is
  // disabled, the one enabled before it takes over.
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
    if (AudioListener* listener = it->Get()) return listener;
  return nullptr;
}

void AudioSystem::SetListener(AudioListener* listener) {
  // Removing it first keeps a listener in the list once and moves it to the newest place; dead
  // references go in the same sweep.
  ClearListener(listener);
  listeners_.emplace_back(listener);
}

void AudioSystem::ClearListener(AudioListener* listener) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [&](const Ref<AudioListener>& l) { return !l || l.Get() == listener; }),
                   listeners_.end());
}

size_t AudioSystem::SoundingCount() const {
  return static_cast<size_t>(std::count_if(sources_.begin(), sources_.end(), [](const Ref<AudioSource>& s) {
    return s && s->IsPlaying();
  }));
}

void AudioSystem::List(AudioSource& source) {
  // A source listed twice would be advanced twice in a frame and play at double speed.
  if (source.listed_) return;
  source.listed_ = true;
  sources_.emplace_back(source);
}

void AudioSystem::Advance(AudioSource& source, float seconds) {
  if (source.playing_) {
    const AudioClip* clip = source.Clip();
    // The clip can be gone or its data no longer loaded since Play checked it; the playback then
    // ends and rewinds.
    if (!clip || clip->LoadState() != AudioDataLoadState::Loaded || clip->Samples() == 0) {
      source.playing_ = false;
      source.position_ = 0.0;
    } else {
      float t = seconds;
      // The delay uses up the frame's time first and the rest plays: with 0.01 s of delay left in
      // a 0.016 s frame, 0.006 s remain, which is 264.6 sample frames at 44100 Hz and pitch 1.
      if (source.delay_ > 0.f) {
        const float used = std::min(source.delay_, t);
        source.delay_ -= used;
        t -= used;
      }
      if (t > 0.f) {
        const auto count = static_cast<double>(clip->Samples());
        source.position_ += static_cast<double>(t) * std::max(0.f, source.pitch_) * clip->Frequency();
        if (source.position_ >= count) {
          if (source.loop_) {
            // The overshoot is kept so that loops stay in time: position 1010 in a clip of 1000
            // goes on at 10, and a long frame may pass several rounds at once.
            source.position_ = std::fmod(source.position_, count);
          } else {
            source.playing_ = false;
            source.position_ = 0.0;
          }
        }
      }
    }
  }
  auto& shots = source.oneShots_;
  // One-shots follow the source's pitch but neither its delay nor its loop flag.
  for (auto& shot : shots) {
    const AudioClip* clip = shot.clip.Get();
    if (clip) shot.position += static_cast<double>(seconds) * std::max(0.f, source.pitch_) * clip->Frequency();
  }
  shots.erase(std::remove_if(shots.begin(), shots.end(),
                             [](const AudioSource::OneShot& s) { return !s.clip || s.position >= s.clip->Samples(); }),
              shots.end());
}

void AudioSystem::Update() {
  const float seconds = runtime_.time().unscaledDeltaTime;
  // With no output and no recording the voices are not built, but the sources still advance and
  // end on time.
  const bool wantVoices = !deviceIsNull_ || recorder_;
  voices_.clear();

  Vector3 earPosition{0.f};
  Quaternion earInverse = math::Identity;
  if (wantVoices)
    if (AudioListener* listener = Listener()) {
      earPosition = listener->transform().Position();
      earInverse = glm::inverse(listener->transform().Rotation());
    }

  // Compacts the list in place, in order: `kept` never passes `i`, so no entry is overwritten
  // before it is read. A dropped source has listed_ cleared so that its next start can list it
  // again.
  size_t kept = 0;
  for (size_t i = 0; i < sources_.size(); ++i) {
    AudioSource* source = sources_[i].Get();
    if (!source || !source->IsPlaying()) {
      if (source) source->listed_ = false;
      continue;
    }
    if (wantVoices) AddVoices(*source, earPosition, earInverse, seconds);
    Advance(*source, seconds);
    sources_[kept++] = sources_[i];
  }
  sources_.resize(kept);

  // Submitted even when empty, since a device learns that a voice has ended by its absence from
  // the list.
  device_->Submit(voices_, seconds);
  if (recorder_) Record(seconds);
}

void AudioSystem::AddVoices(const AudioSource& source, const Vector3& earPosition, const Quaternion& earInverse,
                            float seconds) {
  AudioVoice voice;
  const AudioMixerGroup* group = source.OutputAudioMixerGroup();
  // Volume 0.5 through a group at -20 dB gives 0.5 * 0.1 = 0.05.
  voice.gain = std::clamp(source.volume_, 0.f, 1.f) * (group ? group->Gain() : 1.f);
  voice.pitch = std::max(0.f, source.pitch_);
  voice.minDistance = source.minDistance_;
  voice.maxDistance = source.maxDistance_;
  const float blend = std::clamp(source.spatialBlend_, 0.f, 1.f);
  // The offset is turned into the listener's frame and shortened by the blend: a source 10 units
  // to the right at blend 0.5 is placed 5 units to the right.
  if (blend > 0.f) voice.relative = earInverse * (source.transform().Position() - earPosition) * blend;
  const AudioClip* clip = source.Clip();
  // A delay that outlasts the frame gives no voice yet. With 0.02 s left and frames of 0.016 s,
  // the first frame adds none and the next adds one with a startDelay of 0.004.
  if (source.playing_ && clip && clip->LoadState() == AudioDataLoadState::Loaded && source.delay_ < seconds) {
    voice.id = source.voice_;
    voice.clip = clip;
    voice.position = source.position_;
    voice.startDelay = source.delay_;
    voice.loop = source.loop_;
    voices_.push_back(voice);
  }
  for (const auto& shot : source.oneShots_) {
    if (!shot.clip) continue;
    // Copies the gain, pitch, distances and place shared with the source; the fields that belong
    // to one playing are replaced below.
    AudioVoice extra = voice;
    extra.id = shot.voice;
    extra.clip = shot.clip.Get();
    extra.position = shot.position;
    extra.startDelay = 0.f;
    extra.loop = false;
    extra.gain = voice.gain * std::max(0.f, shot.volumeScale);
    voices_.push_back(extra);
  }
}

// The recorder mixes this frame's voices up to the samples its clock owes, as a device would.
void AudioSystem::Record(float seconds) {
  Recorder& r = *recorder_;
  r.seconds += seconds;
  // Rounds the total instead of each frame's share, so errors do not add up. At 44100 Hz a frame
  // of 1/64 s is 689.0625 sample frames: eight of them give 5513 here, while rounding each would
  // give 5512.
  const long long target = std::llround(r.seconds * r.mixer.SampleRate());
  const int frames = static_cast<int>(std::max(0LL, target - r.frames));
  r.buffer.assign(static_cast<size_t>(frames) * 2, 0.f);
  r.mixer.Mix(voices_, frames, r.buffer);
  r.limiter.Process(r.buffer.data(), static_cast<size_t>(frames));
  r.wav.Write(r.buffer.data(), r.buffer.size());
  r.frames += frames;
}

}  // namespace engine
