#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace engine {

// Streams 16-bit PCM to a WAV file; the header's sizes are written by Close.
class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  ~WavWriter() { Close(); }

  bool Open(const std::string& path, int sampleRate, int channels);
  bool IsOpen() const { return out_.is_open(); }
  // Interleaved floats, clipped to -1..1.
  void Write(const float* samples, size_t count);
  // False when the file could not be completed.
  bool Close();
  std::uint64_t FramesWritten() const { return channels_ ? samplesWritten_ / static_cast<std::uint64_t>(channels_) : 0; }

 private:
  void WriteHeader(std::uint32_t dataBytes);

  std::ofstream out_;
  int sampleRate_ = 0;
  int channels_ = 0;
  std::uint64_t samplesWritten_ = 0;
  std::vector<std::int16_t> buffer_;
};

}  // namespace engine
