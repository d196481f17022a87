#pragma once

namespace engine {

class Runtime;

// Audio sources, clips, mixer and the output device (placeholder until audio lands).
class AudioSystem {
 public:
  explicit AudioSystem(Runtime& runtime) : runtime_(runtime) {}
  AudioSystem(const AudioSystem&) = delete;
  // Advances playback on the output device.
  void Update() {}

 private:
  [[maybe_unused]] Runtime& runtime_;
};

}  // namespace engine
