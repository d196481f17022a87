#pragma once

#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Reflection.h"

namespace engine {

enum class Waveform { Sine, Square, Saw, Triangle, Noise };
GRENADIER_ENUM(Waveform, {"Sine", 0}, {"Square", 1}, {"Saw", 2}, {"Triangle", 3}, {"Noise", 4})

// One voice of a sound patch: an oscillator (or noise) with a pitch glide, an envelope, a filter sweep
// and saturation, played once over its span or once per note.
struct SynthLayer {
  GRENADIER_STRUCT(SynthLayer)

  Waveform wave = Waveform::Sine;
  float gain = 1.f;
  float start = 0.f;             // seconds into the clip
  float duration = 0.f;          // seconds; 0: to the end of the clip
  Vector2 pitch{440.f, 440.f};   // Hz at the start and at the end of each note (exponential glide);
                                 // for noise, the rate of its random steps (0: white noise)
  float attack = 0.002f;         // seconds of linear rise
  float decay = 0.f;             // time constant of the exponential fall after the attack; 0: none
  float release = 0.01f;         // seconds of linear fall at the end of each note
  Vector2 lowpass{0.f, 0.f};     // cutoff in Hz at the start and at the end of each note; 0: open
  float resonance = 0.f;         // of the low-pass, 0..0.95
  float highpass = 0.f;          // one-pole high-pass cutoff in Hz; 0: off
  float drive = 0.f;             // tanh saturation; 0: clean
  float pan = 0.f;               // -1 left .. 1 right, for two-channel clips
  int seed = 1;                  // noise sequence
  // (start seconds, length seconds, MIDI note) per note; empty: one note over the layer's span at `pitch`.
  std::vector<Vector3> notes;

  // Every field equal (the rendering cache compares descriptions with it).
  bool operator==(const SynthLayer&) const = default;
};

// Renders layers into interleaved samples; the result has exactly samples * channels values.
// Problems (a layer outside the clip, an unusable value) are appended to `problems`; the rest renders.
std::vector<float> Synthesize(const std::vector<SynthLayer>& layers, int frequency, int channels, int samples,
                              float normalize, std::vector<std::string>& problems);

}  // namespace engine
