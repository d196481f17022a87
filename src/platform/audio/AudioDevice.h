#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

class AudioClip;

// One sounding clip as the output sees it for the next span of time.
struct AudioVoice {
  std::uint64_t id = 0;            // the same for every span of one playing
  const AudioClip* clip = nullptr;  // loaded
  double position = 0.0;           // sample frame of the clip where the span starts
  float startDelay = 0.f;          // seconds into the span before it starts
  float gain = 1.f;                // source volume (0..1) times its mixer group's level
  float pitch = 1.f;               // at least 0
  bool loop = false;
  // Listener-relative position (x right, y up, z forward) shrunk towards the listener by the spatial
  // blend: 0 for plain stereo sounds.
  Vector3 relative{0.f};
  float minDistance = 1.f;
  float maxDistance = 500.f;
};

// Where the engine's mix goes. The AudioSystem keeps the playback state (positions, delays, ends) and
// hands the device, once per frame, every voice that sounds during the frame's span; a voice that no
// longer appears has ended.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* Name() const = 0;
  virtual void Submit(const std::vector<AudioVoice>& voices, float seconds) = 0;
  // A device that renders into memory appends the next frames of its stereo mix and returns true.
  virtual bool Render(std::vector<float>& stereo, int frames) {
    (void)stereo;
    (void)frames;
    return false;
  }
};

// Headless: no output at all; playback still advances with the clock.
class NullAudioDevice final : public AudioDevice {
 public:
  const char* Name() const override { return "null"; }
  void Submit(const std::vector<AudioVoice>&, float) override {}
};

}  // namespace engine
