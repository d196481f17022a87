#pragma once

#include <cstddef>

namespace engine {

// The master bus's peak limiter: transparent below `threshold`, and above it a stereo-linked gain that
// bends peaks onto a soft knee approaching `ceiling`, so a pile-up of loud sounds never reaches the
// hard clamp of the output. The gain follows a peak envelope that attacks at once (no sample gets
// past the knee) and releases over `releaseSeconds`, so the reduction does not pump at the waveform's
// rate. State carries over between calls: feed it the mix in order.
class SoftLimiter {
 public:
  static constexpr float kThreshold = 0.75f;
  static constexpr float kCeiling = 0.98f;
  static constexpr float kReleaseSeconds = 0.15f;

  explicit SoftLimiter(int sampleRate, float releaseSeconds = kReleaseSeconds);

  // Limits interleaved stereo frames in place.
  void Process(float* stereo, size_t frames);
  // The knee: the level a peak of `level` is brought to (identity up to the threshold).
  static float Curve(float level);
  // The gain applied to the last frame processed (1 when idle).
  float CurrentGain() const { return gain_; }

 private:
  float release_;  // per-frame decay factor of the envelope
  float envelope_ = 0.f;
  float gain_ = 1.f;
};

}  // namespace engine
