#include "platform/audio/SoftLimiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

SoftLimiter::SoftLimiter(int sampleRate, float releaseSeconds)
    : release_(std::exp(-1.f / (std::max(1.f, static_cast<float>(sampleRate)) * std::max(1e-4f, releaseSeconds)))) {}

float SoftLimiter::Curve(float level) {
  if (!(level > kThreshold)) return level;
  constexpr float span = kCeiling - kThreshold;
  return kThreshold + span * std::tanh((level - kThreshold) / span);
}

void SoftLimiter::Process(float* stereo, size_t frames) {
  for (size_t f = 0; f < frames; ++f) {
    float& left = stereo[f * 2];
    float& right = stereo[f * 2 + 1];
    // A non-finite sample would poison the envelope for good: treat it as silence.
    if (!std::isfinite(left)) left = 0.f;
    if (!std::isfinite(right)) right = 0.f;
    const float peak = std::max(std::abs(left), std::abs(right));
    envelope_ = std::max(peak, envelope_ * release_);
    // Curve(x) / x falls as x rises, and the envelope is never below the peak, so |out| <= Curve(envelope).
    gain_ = envelope_ > kThreshold ? Curve(envelope_) / envelope_ : 1.f;
    left *= gain_;
    right *= gain_;
  }
}

}  // namespace engine
