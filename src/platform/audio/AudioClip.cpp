/*
 * Gives a clip its samples by one of two routes: a clip made in code owns a zeroed buffer and
 * counts as loaded at once, while a patch is rendered through a shared cache on its first load. A
 * codeSamples_ of -1 marks the patch. SampleData prefers the shared rendering over the clip's own
 * buffer, so SetData has to replace the one with the other before it writes.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/audio/SynthCache.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(AudioClip) {
  type.Field("frequency", &AudioClip::frequency)
      .Field("channels", &AudioClip::channels)
      .Field("length", &AudioClip::length)
      .Field("normalize", &AudioClip::normalize)
      .Field("layers", &AudioClip::layers);
}

std::unique_ptr<AudioClip> AudioClip::Create(const std::string& name, int samples, int channels, int frequency) {
  auto clip = std::make_unique<AudioClip>();
  clip->SetName(name);
  clip->frequency = frequency;
  clip->channels = channels;
  clip->codeSamples_ = std::max(0, samples);
  clip->length = frequency > 0 ? static_cast<float>(clip->codeSamples_) / frequency : 0.f;
  clip->data_.assign(static_cast<size_t>(clip->codeSamples_) * static_cast<size_t>(std::max(1, channels)), 0.f);
  clip->state_ = AudioDataLoadState::Loaded;
  return clip;
}

int AudioClip::Samples() const {
  if (codeSamples_ >= 0) return codeSamples_;
  if (frequency <= 0 || !(length > 0.f)) return 0;
  // Rounds because a float length can fall just short: 0.7 s at 22050 Hz comes to slightly under
  // 15435, which truncation would turn into 15434.
  return static_cast<int>(std::lround(static_cast<double>(length) * frequency));
}

float AudioClip::Length() const { return frequency > 0 ? static_cast<float>(Samples()) / frequency : 0.f; }

bool AudioClip::LoadAudioData() {
  if (state_ == AudioDataLoadState::Loaded) return true;
  // Failure is final for this object, so repeated calls neither render nor log again.
  if (state_ == AudioDataLoadState::Failed) return false;
  state_ = AudioDataLoadState::Loading;
  std::vector<std::string> problems;
  if (frequency < 8000 || frequency > 96000) problems.push_back(fmt::format("frequency {} Hz is not 8000..96000", frequency));
  if (channels < 1 || channels > 2) problems.push_back(fmt::format("{} channels (1 or 2 are playable)", channels));
  // Written as a negation so that NaN is refused too.
  if (!(length > 0.f) || length > 600.f) problems.push_back(fmt::format("length {} s is not above 0 and at most 600", length));
  std::shared_ptr<const SynthRendering> rendering;
  if (problems.empty()) {
    rendering = RenderCached(layers, frequency, channels, Samples(), normalize);
    problems = rendering->problems;
  }
  if (!problems.empty()) {
    if (Runtime::HasCurrent())
      for (const std::string& p : problems)
        Runtime::Current().log().LogError(fmt::format("audio clip \"{}\": {}", Path().empty() ? Name() : Path(), p));
    state_ = AudioDataLoadState::Failed;
    return false;
  }
  rendered_ = std::move(rendering);
  state_ = AudioDataLoadState::Loaded;
  return true;
}

void AudioClip::UnloadAudioData() {
  // A code-made clip has no patch to render from, so dropping its samples would lose them.
  if (codeSamples_ >= 0 || state_ != AudioDataLoadState::Loaded) return;
  rendered_.reset();
  // A patch clip has data here only after SetData; those edits are lost, and the next load brings
  // back the rendering.
  data_.clear();
  data_.shrink_to_fit();
  state_ = AudioDataLoadState::Unloaded;
}

const std::vector<float>& AudioClip::SampleData() const { return rendered_ ? rendered_->samples : data_; }

bool AudioClip::SetData(const std::vector<float>& values, int offsetSamples) {
  if (state_ != AudioDataLoadState::Loaded || offsetSamples < 0) return false;
  if (rendered_) {  // the shared rendering stays as it is: this clip takes a copy of its own
    data_ = rendered_->samples;
    rendered_.reset();
  }
  const size_t at = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels);
  // Values that would run past the end are refused whole, not cut short.
  if (at + values.size() > data_.size()) return false;
  std::copy(values.begin(), values.end(), data_.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

}  // namespace engine
