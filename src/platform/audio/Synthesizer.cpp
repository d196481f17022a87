/*
 * Renders sound patches to samples. Synthesize checks each layer and turns it into notes, and
 * RenderNote adds each note to the shared output, sample by sample: Oscillator gives the wave,
 * ToneFilter shapes it, Envelope and gain set its level. Each note has its own oscillator and
 * filter, so no state leaks from one to the next. Levels are scaled and clamped once at the end,
 * after all layers are summed.
 */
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
  // Just after a jump: the correction runs from -1 at the jump to 0 one sample step later. For a
  // saw at phase 0 the plain value -1 becomes 0, the middle of the jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  // Just before the next jump: it climbs from 0 to 1 over the last sample step of the cycle.
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Xorshift generator: the same seed repeats the same sequence, which keeps renderings
// reproducible. A zero state would stay zero for good, so seed 0 is replaced.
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

// Exponential between positive ends, so pitch moves evenly to the ear: 100 to 900 is 300 halfway.
// A zero end has no usable ratio and falls back to a line: 0 to 900 is 450 halfway.
double Glide(double from, double to, double t) {
  if (from <= 0.0 || to <= 0.0) return from + (to - from) * t;
  return from * std::pow(to / from, t);
}

// Times in seconds, start counted from the beginning of the clip; pitches in Hz.
struct Note {
  double start;
  double length;
  double pitchFrom;
  double pitchTo;
};

// A layer's waveform at a running phase; noise steps at the pitch rate, or is white without a pitch.
class Oscillator {
 public:
  Oscillator(Waveform wave, std::uint32_t seed) : wave_(wave), noise_(seed), held_(noise_.Next()), next_(noise_.Next()) {}

  // The sample at the current phase, then one step of dt (cycles per sample) on.
  double Next(double f, double dt) {
    const double s = Sample(f, dt);
    phase_ += dt;
    // One cycle is over: noise moves on to its next random step. RenderNote caps dt at 0.5, so at
    // most one cycle ends per sample.
    if (phase_ >= 1.0) {
      phase_ -= std::floor(phase_);
      held_ = next_;
      next_ = noise_.Next();
    }
    return s;
  }

 private:
  double Sample(double f, double dt) {
    switch (wave_) {
      case Waveform::Sine: return std::sin(2.0 * Pi * phase_);
      case Waveform::Square:
        // The square jumps up at phase 0 and down at 0.5, hence a second correction, half a cycle
        // away and of opposite sign.
        return (phase_ < 0.5 ? 1.0 : -1.0) + PolyBlep(phase_, dt) - PolyBlep(std::fmod(phase_ + 0.5, 1.0), dt);
      case Waveform::Saw: return 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
      // Runs from -1 at phase 0 to 1 at 0.5 and back; without jumps it needs no correction.
      case Waveform::Triangle: return 1.0 - 4.0 * std::abs(phase_ - 0.5);
      case Waveform::Noise:
        if (f <= 0.0) return noise_.Next();
        return held_ + (next_ - held_) * phase_;  // random steps at the pitch rate, joined by lines
    }
    return 0.0;
  }

  // The order of these members matters: held_ and next_ draw from noise_ in their initialisers, so
  // it must be declared before them.
  Waveform wave_;
  Noise noise_;
  double phase_ = 0.0, held_, next_;
};

// A layer's tone shaping: a resonant low-pass sweeping with the note, a fixed high-pass, then drive.
class ToneFilter {
 public:
  // Keeps a reference to the layer, which must outlive the filter. The damping k_ goes from 2 at
  // resonance 0 to 0.1 at 0.95; the clamp keeps it above zero.
  ToneFilter(const SynthLayer& layer, double fs)
      : layer_(layer),
        fs_(fs),
        hpCoef_(layer.highpass > 0.f ? std::exp(-2.0 * Pi * layer.highpass / fs) : 0.0),
        k_(2.0 - 2.0 * std::clamp(static_cast<double>(layer.resonance), 0.0, 0.95)) {}

  double Apply(double s, double u) {  // u: 0..1 through the note
    const double cutoff = Glide(layer_.lowpass.x, layer_.lowpass.y, u);
    if (cutoff > 0.0) {
      // The tangent grows without bound towards half the sample rate, so the cutoff stops at 0.45
      // of it: 19845 Hz at 44100.
      const double g = std::tan(Pi * std::min(cutoff, fs_ * 0.45) / fs_);
      const double a1 = 1.0 / (1.0 + g * (g + k_));
      const double v1 = a1 * (ic1_ + g * (s - ic2_));
      const double v2 = ic2_ + g * v1;
      ic1_ = 2.0 * v1 - ic1_;
      ic2_ = 2.0 * v2 - ic2_;
      s = v2;
    }
    if (hpCoef_ > 0.0) {
      // Passes changes and lets a steady level die away; the nearer the coefficient is to 1, the
      // lower the cutoff.
      hpOut_ = hpCoef_ * (hpOut_ + s - hpIn_);
      hpIn_ = s;
      s = hpOut_;
    }
    // The divisor keeps full scale at full scale while quieter parts rise: with drive 1, an input
    // of 1 stays 1 and 0.25 becomes about 0.48.
    if (layer_.drive > 0.f) s = std::tanh(s * (1.0 + layer_.drive)) / std::tanh(1.0 + layer_.drive);
    return s;
  }

 private:
  const SynthLayer& layer_;
  double fs_, hpCoef_, k_;
  double ic1_ = 0.0, ic2_ = 0.0;    // low-pass state (trapezoidal state-variable filter)
  double hpIn_ = 0.0, hpOut_ = 0.0;  // high-pass state
};

// Attack, decay and release at t seconds into a note of the given length.
double Envelope(const SynthLayer& layer, double t, double length) {
  double env = 1.0;
  if (layer.attack > 0.f && t < layer.attack) env = t / layer.attack;
  // The fall is counted from the end of the attack: with decay 0.2 the level is down to 0.37 after
  // 0.2 s.
  if (layer.decay > 0.f && t > layer.attack) env *= std::exp(-(t - layer.attack) / layer.decay);
  const double release = std::max(0.0, static_cast<double>(layer.release));
  const double left = length - t;
  // Release is measured back from the note's end and multiplies the rest, so a note shorter than
  // its release starts already reduced: 0.005 s long with release 0.01 starts at half.
  if (release > 0.0 && left < release) env *= std::max(0.0, left / release);
  return env;
}

// One note of one layer, added into the output.
void RenderNote(const SynthLayer& layer, const Note& note, int index, int frequency, int channels, int samples,
                std::vector<float>& out) {
  const double fs = frequency;
  const auto first = static_cast<long long>(std::llround(note.start * fs));
  const auto count = static_cast<long long>(std::llround(note.length * fs));
  if (count <= 0) return;
  // The note index goes into the seed, so notes of one layer get different noise; the unsigned
  // product wraps harmlessly.
  Oscillator oscillator(layer.wave,
                        static_cast<std::uint32_t>(layer.seed) * 2654435761u + static_cast<std::uint32_t>(index) * 40503u);
  ToneFilter filter(layer, fs);
  const double panAngle = (std::clamp(static_cast<double>(layer.pan), -1.0, 1.0) + 1.0) * Pi / 4.0;
  // Equal-power pan scaled so that the centre leaves both channels at 1; a hard side gets 1.41 and
  // the other 0.
  const double panGain[2] = {std::cos(panAngle) * std::sqrt(2.0), std::sin(panAngle) * std::sqrt(2.0)};

  for (long long n = 0; n < count; ++n) {
    const long long at = first + n;
    // The part of a note before the clip's start is dropped, while pitch and envelope keep
    // following n.
    if (at < 0) continue;
    if (at >= samples) break;
    const double u = static_cast<double>(n) / static_cast<double>(count);  // 0..1 through the note
    const double t = n / fs;
    const double f = std::max(0.0, Glide(note.pitchFrom, note.pitchTo, u));
    const double s = filter.Apply(oscillator.Next(f, std::min(0.5, f / fs)), u);
    const double v = s * Envelope(layer, t, note.length) * layer.gain;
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
  // Allocated before the checks, so a refused request still returns silence of the requested size.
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
    // Notes keep the layer's glide as a ratio: pitch 400 to 200 gives 0.5, so a note at 440 Hz
    // ends at 220.
    const double ratio = layer.pitch.x > 0.f ? layer.pitch.y / layer.pitch.x : 1.0;
    for (size_t n = 0; n < layers[i].notes.size(); ++n) {
      const Vector3& note = layer.notes[n];
      // MIDI note 69 is 440 Hz and 12 notes make an octave, so 81 is 880 Hz. Noise with note 0 or
      // below takes the layer's pitch instead, which may be 0 for white noise.
      const double hz = layer.wave == Waveform::Noise && note.z <= 0.f ? layer.pitch.x
                                                                        : 440.0 * std::pow(2.0, (note.z - 69.0) / 12.0);
      RenderNote(layer, {layer.start + note.x, note.y, hz, hz * ratio}, static_cast<int>(n + 1), frequency, channels,
                 samples, out);
    }
  }
  float peak = 0.f;
  for (float v : out) peak = std::max(peak, std::abs(v));
  // Scales up as well as down: peak 2 with normalize 0.8 gives 0.4. With normalize 0, or a silent
  // result, levels stay and the clamp cuts what exceeds 1.
  const float scale = normalize > 0.f && peak > 0.f ? normalize / peak : 1.f;
  for (float& v : out) v = std::clamp(v * scale, -1.f, 1.f);
  return out;
}

}  // namespace engine
