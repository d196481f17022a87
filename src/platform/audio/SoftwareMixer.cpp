/*
 * Adds each voice into an interleaved stereo buffer: Mix gets a left and a right factor from
 * SpatialGains, then walks the clip at a fractional step and interpolates between neighbouring
 * samples. Positions are read from the voices and not written back, so mixing the same voices
 * twice gives the same span again. The sum is not clamped here and may exceed 1.
 */
#include "platform/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Panning.h"

namespace engine {

void SoftwareMixer::SpatialGains(const AudioVoice& voice, bool mono, float& left, float& right) {
  const float distance = glm::length(voice.relative);
  const float near = std::max(voice.minDistance, 1e-3f);
  const float far = std::max(voice.maxDistance, near);
  // With min 2 and max 20, a voice at 5 gets 2 / 5 = 0.4, and one at 50 is held at 2 / 20 = 0.1.
  const float attenuation = distance <= near ? 1.f : near / std::min(distance, far);
  if (!mono) {
    left = right = attenuation;
    return;
  }
  // Dividing by at least the min distance lets the pan slide to the centre as a source closes in.
  // Straight right and further out gives 0.6, so left is cos(1.257) = 0.31 and right 0.95.
  const float pan = std::clamp(panning::Narrow(voice.relative).x / std::max(distance, near), -1.f, 1.f);
  const float angle = (pan + 1.f) * 0.785398163f;
  left = attenuation * std::cos(angle);
  right = attenuation * std::sin(angle);
}

void SoftwareMixer::Mix(const std::vector<AudioVoice>& voices, int frames, std::vector<float>& out) const {
  if (out.size() < static_cast<size_t>(frames) * 2) out.resize(static_cast<size_t>(frames) * 2, 0.f);
  for (const AudioVoice& voice : voices) {
    const AudioClip& clip = *voice.clip;
    const std::vector<float>& data = clip.SampleData();
    const int channels = clip.Channels();
    const long long count = clip.Samples();
    if (count == 0 || data.size() < static_cast<size_t>(count) * static_cast<size_t>(channels)) continue;
    float left = 0.f, right = 0.f;
    SpatialGains(voice, channels == 1, left, right);
    left *= voice.gain;
    right *= voice.gain;
    if (left == 0.f && right == 0.f) continue;
    // Clip samples per output frame: a 22050 Hz clip at pitch 1 into 44100 Hz advances 0.5.
    const double step = static_cast<double>(voice.pitch) * clip.Frequency() / rate_;
    int frame = std::clamp(static_cast<int>(std::lround(voice.startDelay * rate_)), 0, frames);
    double position = voice.position;
    for (; frame < frames; ++frame, position += step) {
      if (position >= static_cast<double>(count)) {
        if (!voice.loop || step <= 0.0) break;
        position = std::fmod(position, static_cast<double>(count));
      }
      const auto i = static_cast<long long>(position);
      const float frac = static_cast<float>(position - static_cast<double>(i));
      long long j = i + 1;
      // A loop blends its last sample into its first, so the seam is interpolated too; a one-shot
      // repeats its last sample.
      if (j >= count) j = voice.loop ? 0 : i;
      const float* a = &data[static_cast<size_t>(i * channels)];
      const float* b = &data[static_cast<size_t>(j * channels)];
      const float l = a[0] + (b[0] - a[0]) * frac;
      const float r = channels == 1 ? l : a[1] + (b[1] - a[1]) * frac;
      out[static_cast<size_t>(frame) * 2] += l * left;
      out[static_cast<size_t>(frame) * 2 + 1] += r * right;
    }
  }
}

}  // namespace engine
