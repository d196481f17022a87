#pragma once

#include <vector>

#include "platform/audio/AudioDevice.h"

namespace engine {

// Mixes voices into interleaved stereo floats: the inverse-distance model the OpenAL output is given
// (full level within the voice's min distance, min / distance beyond, held from the max distance on),
// an equal-power pan of mono clips by their side of the listener (narrowed, see Panning.h), two-channel clips unpanned, and
// linear resampling at the voice's pitch.
class SoftwareMixer {
 public:
  explicit SoftwareMixer(int sampleRate) : rate_(sampleRate) {}
  int SampleRate() const { return rate_; }
  // Adds `frames` stereo frames of the voices into out (resized to fit).
  void Mix(const std::vector<AudioVoice>& voices, int frames, std::vector<float>& out) const;

  // Left and right factors of a voice from its place relative to the listener.
  static void SpatialGains(const AudioVoice& voice, bool mono, float& left, float& right);

 private:
  int rate_;
};

}  // namespace engine
