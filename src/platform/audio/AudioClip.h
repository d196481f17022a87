#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SynthCache.h"
#include "platform/content/DataAsset.h"

namespace engine {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

// A sound: interleaved float samples at a frequency. A clip document under content/ is a small patch
// ({"type": "AudioClip", "length": 0.3, "layers": [...]}) whose samples are synthesised when they are
// first needed or asked for with LoadAudioData (once per description in a process, see SynthCache);
// its length is known before that. Clips made in code hold their samples from the start.
class AudioClip : public DataAsset {
  GRENADIER_OBJECT(AudioClip, DataAsset)

 public:
  AudioClip() = default;

  // A silent clip of `samples` frames, filled with SetData.
  static std::unique_ptr<AudioClip> Create(const std::string& name, int samples, int channels, int frequency);

  int Frequency() const { return frequency; }
  int Channels() const { return channels; }
  // Sample frames (one value per channel each).
  int Samples() const;
  // Seconds.
  float Length() const;

  AudioDataLoadState LoadState() const { return state_; }
  // Makes the samples resident; false (and an error in the debug log) when the patch cannot be rendered.
  bool LoadAudioData();
  // Drops the samples of a patch clip; it renders again when next needed. Code-made clips keep theirs.
  void UnloadAudioData();

  // Interleaved samples, Samples() * Channels() values once loaded; empty before.
  const std::vector<float>& SampleData() const;
  // Copies interleaved values in, starting at a sample frame; false when they do not fit.
  bool SetData(const std::vector<float>& values, int offsetSamples);

  // Designer fields.
  int frequency = 22050;
  int channels = 1;
  float length = 0.f;        // seconds of the patch
  float normalize = 0.f;     // peak level the patch is scaled to; 0: as rendered
  std::vector<SynthLayer> layers;

 private:
  int codeSamples_ = -1;  // frames of a clip made in code
  AudioDataLoadState state_ = AudioDataLoadState::Unloaded;
  std::vector<float> data_;                         // a code-made clip's own samples
  std::shared_ptr<const SynthRendering> rendered_;  // a patch's, shared by every clip of its description
};

}  // namespace engine
