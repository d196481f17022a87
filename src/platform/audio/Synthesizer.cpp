#include "platform/audio/Synthesizer.h"
#include "platform/object/Reflection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace engine {

GRENADIER_REFLECT_STRUCT(SynthLayer) {
  type.Field("wave", &SynthLayer::wave)
      .Field("gain", &SynthLayer::gain)
      .Field("start", &SynthLayer::start)
      .Field("duration", &SynthLayer::duration)
      .Field("pitch", &SynthLayer::pitch)
      .Field("attack", &SynthLayer::attack)
      .Field("decay", &SynthLayer::decay)
      .Field("release", &SynthLayer::release)
      .Field("lowpass", &SynthLayer::lowpass)
      .Field("resonance", &SynthLayer::resonance)
      .Field("highpass", &SynthLayer::highpass)
      .Field("drive", &SynthLayer::drive)
      .Field("pan", &SynthLayer::pan)
      .Field("seed", &SynthLayer::seed)
      .Field("notes", &SynthLayer::notes);
}

namespace {

constexpr double Pi = 3.14159265358979323846;

// Band-limited step correction for the discontinuities of square and saw waves.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  double Next() {  // -1..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 2147483647.5 - 1.0;
  }

 private:
  std::uint32_t state_;
};

double Glide(double from, double to, double t) {
  if (from <= 0.0 || to <= 0.0) return from + (to - from) * t;
  return from * std::pow(to / from, t);
}

struct Note {
  double start;
  double length;
  double pitchFrom;
  double pitchTo;
};

// One note of one layer, added into the output.
void RenderNote(const SynthLayer& layer, const Note& note, int index, int frequency, int channels, int samples,
                std::vector<float>& out) {
  const double fs = frequency;
  const auto first = static_cast<long long>(std::llround(note.start * fs));
  const auto count = static_cast<long long>(std::llround(note.length * fs));
  if (count <= 0) return;
  Noise noise(static_cast<std::uint32_t>(layer.seed) * 2654435761u + static_cast<std::uint32_t>(index) * 40503u);
  double phase = 0.0, held = noise.Next(), next = noise.Next();
  double ic1 = 0.0, ic2 = 0.0;      // low-pass state (trapezoidal state-variable filter)
  double hpIn = 0.0, hpOut = 0.0;   // high-pass state
  const double hpCoef = layer.highpass > 0.f ? std::exp(-2.0 * Pi * layer.highpass / fs) : 0.0;
  const double k = 2.0 - 2.0 * std::clamp(static_cast<double>(layer.resonance), 0.0, 0.95);
  const double panAngle = (std::clamp(static_cast<double>(layer.pan), -1.0, 1.0) + 1.0) * Pi / 4.0;
  const double panGain[2] = {std::cos(panAngle) * std::sqrt(2.0), std::sin(panAngle) * std::sqrt(2.0)};
  const double release = std::max(0.0, static_cast<double>(layer.release));

  for (long long n = 0; n < count; ++n) {
    const long long at = first + n;
    if (at < 0) continue;
    if (at >= samples) break;
    const double u = static_cast<double>(n) / static_cast<double>(count);  // 0..1 through the note
    const double t = n / fs;
    const double f = std::max(0.0, Glide(note.pitchFrom, note.pitchTo, u));
    const double dt = std::min(0.5, f / fs);

    double s = 0.0;
    switch (layer.wave) {
      case Waveform::Sine: s = std::sin(2.0 * Pi * phase); break;
      case Waveform::Square:
        s = (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
        break;
      case Waveform::Saw: s = 2.0 * phase - 1.0 - PolyBlep(phase, dt); break;
      case Waveform::Triangle: s = 1.0 - 4.0 * std::abs(phase - 0.5); break;
      case Waveform::Noise:
        if (f <= 0.0) {
          s = noise.Next();
        } else {
          s = held + (next - held) * phase;  // random steps at the pitch rate, joined by lines
        }
        break;
    }
    phase += dt;
    if (phase >= 1.0) {
      phase -= std::floor(phase);
      held = next;
      next = noise.Next();
    }

    const double cutoff = Glide(layer.lowpass.x, layer.lowpass.y, u);
    if (cutoff > 0.0) {
      const double g = std::tan(Pi * std::min(cutoff, fs * 0.45) / fs);
      const double a1 = 1.0 / (1.0 + g * (g + k));
      const double v1 = a1 * (ic1 + g * (s - ic2));
      const double v2 = ic2 + g * v1;
      ic1 = 2.0 * v1 - ic1;
      ic2 = 2.0 * v2 - ic2;
      s = v2;
    }
    if (hpCoef > 0.0) {
      hpOut = hpCoef * (hpOut + s - hpIn);
      hpIn = s;
      s = hpOut;
    }
    if (layer.drive > 0.f) s = std::tanh(s * (1.0 + layer.drive)) / std::tanh(1.0 + layer.drive);

    double env = 1.0;
    if (layer.attack > 0.f && t < layer.attack) env = t / layer.attack;
    if (layer.decay > 0.f && t > layer.attack) env *= std::exp(-(t - layer.attack) / layer.decay);
    const double left = note.length - t;
    if (release > 0.0 && left < release) env *= std::max(0.0, left / release);

    const double v = s * env * layer.gain;
    if (channels == 1) {
      out[static_cast<size_t>(at)] += static_cast<float>(v);
    } else {
      for (int c = 0; c < channels; ++c)
        out[static_cast<size_t>(at * channels + c)] += static_cast<float>(v * panGain[c % 2]);
    }
  }
}

}  // namespace

std::vector<float> Synthesize(const std::vector<SynthLayer>& layers, int frequency, int channels, int samples,
                              float normalize, std::vector<std::string>& problems) {
  std::vector<float> out(static_cast<size_t>(std::max(0, samples)) * static_cast<size_t>(std::max(1, channels)), 0.f);
  if (frequency <= 0 || channels < 1 || channels > 2 || samples <= 0) {
    problems.push_back(fmt::format("cannot render {} samples of {} channels at {} Hz", samples, channels, frequency));
    return out;
  }
  const double clipLength = static_cast<double>(samples) / frequency;
  for (size_t i = 0; i < layers.size(); ++i) {
    const SynthLayer& layer = layers[i];
    if (layer.start < 0.f || layer.start >= clipLength) {
      problems.push_back(fmt::format("layer {} starts at {} s, outside the clip's {} s", i, layer.start, clipLength));
      continue;
    }
    if (layer.pitch.x < 0.f || layer.pitch.y < 0.f || layer.lowpass.x < 0.f || layer.lowpass.y < 0.f) {
      problems.push_back(fmt::format("layer {} has a negative pitch or cutoff", i));
      continue;
    }
    const double span = layer.duration > 0.f ? layer.duration : clipLength - layer.start;
    if (layer.notes.empty()) {
      RenderNote(layer, {layer.start, span, layer.pitch.x, layer.pitch.y}, 0, frequency, channels, samples, out);
      continue;
    }
    const double ratio = layer.pitch.x > 0.f ? layer.pitch.y / layer.pitch.x : 1.0;
    for (size_t n = 0; n < layers[i].notes.size(); ++n) {
      const Vector3& note = layer.notes[n];
      const double hz = layer.wave == Waveform::Noise && note.z <= 0.f ? layer.pitch.x
                                                                        : 440.0 * std::pow(2.0, (note.z - 69.0) / 12.0);
      RenderNote(layer, {layer.start + note.x, note.y, hz, hz * ratio}, static_cast<int>(n + 1), frequency, channels,
                 samples, out);
    }
  }
  float peak = 0.f;
  for (float v : out) peak = std::max(peak, std::abs(v));
  const float scale = normalize > 0.f && peak > 0.f ? normalize / peak : 1.f;
  for (float& v : out) v = std::clamp(v * scale, -1.f, 1.f);
  return out;
}

}  // namespace engine
