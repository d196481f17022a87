#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/object/Ref.h"

namespace engine {

class Runtime;
class AudioSource;
class AudioListener;

// Audio sources, the listener and the output device. Playback state lives here and advances once per
// frame with the unscaled clock, whatever the device: OpenAL in window mode, no output headless. The
// mix can also be rendered to a WAV file.
class AudioSystem {
 public:
  explicit AudioSystem(Runtime& runtime);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;

  // The audio pass of a frame: hands the sounding voices to the device (and the recording), then
  // advances every playback position by the frame's unscaled time.
  void Update();

  const char* DeviceName() const { return device_->Name(); }
  AudioDevice& Device() { return *device_; }
  // Replaces the output, for example with an OpenAL loopback device.
  void UseDevice(std::unique_ptr<AudioDevice> device);

  // From the next frame on, the mix goes to a 16-bit stereo WAV file at sampleRate, one frame's time of
  // sound per frame, until FinishRecording. A sound started during a frame begins at that frame's span.
  // False (and an error in the debug log) when the file cannot be written.
  bool StartRecording(const std::string& path, int sampleRate = 44100);
  // Completes the file; false when nothing was recording or the file could not be completed.
  bool FinishRecording();
  bool IsRecording() const { return recorder_ != nullptr; }

  // The listener in use, or null.
  AudioListener* Listener() const;
  // Sources playing now (started, delayed or with one-shots).
  size_t SoundingCount() const;

  // --- used by AudioSource and AudioListener ---
  std::uint64_t NextVoiceId() { return ++voiceCounter_; }
  void List(AudioSource& source);
  void SetListener(AudioListener* listener);
  void ClearListener(AudioListener* listener);

 private:
  struct Recorder;
  static void Advance(AudioSource& source, float seconds);
  // This frame's voices of a playing source: its clip, then its one-shots, heard from the ear.
  void AddVoices(const AudioSource& source, const Vector3& earPosition, const Quaternion& earInverse, float seconds);
  void Record(float seconds);

  Runtime& runtime_;
  std::unique_ptr<AudioDevice> device_;
  bool deviceIsNull_ = true;
  std::unique_ptr<Recorder> recorder_;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<AudioListener>> listeners_;
  std::vector<AudioVoice> voices_;
  std::uint64_t voiceCounter_ = 0;
};

}  // namespace engine
