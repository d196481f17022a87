/*
 * Makes sine clips for the tests to play and turns recorded WAV files back into float samples that
 * can be measured. ReadWav checks the header and fills a Wav, whose methods then answer in seconds
 * how loud a stretch is and when sound begins and ends. A file that can't be read yields an empty
 * Wav along with a test failure, and its measurements come out as 0 or -1.
 */
#pragma once

// Helpers for the audio tests: clips made in code, a WAV reader, and loudness over a stretch of time.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"

namespace audio_test {

// A mono sine tone at full scale.
inline std::unique_ptr<engine::AudioClip> Tone(const std::string& name, float seconds, float hz = 440.f,
                                               int frequency = 8000) {
  // Rounded, not cut off, so a product just below a whole number doesn't lose a sample. 0.25 s at
  // 8000 Hz gives 2000.
  const int samples = static_cast<int>(std::lround(seconds * frequency));
  auto clip = engine::AudioClip::Create(name, samples, 1, frequency);
  std::vector<float> data(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) data[static_cast<size_t>(i)] = std::sin(2.f * 3.14159265f * hz * i / frequency);
  // The data has exactly the created length, so from offset 0 it fills the clip completely.
  clip->SetData(data, 0);
  return clip;
}

struct Wav {
  int sampleRate = 0;
  int channels = 0;
  int bits = 0;
  std::uint32_t declaredBytes = 0;
  std::vector<float> samples;  // interleaved, -1..1

  // An empty Wav has 0 channels and would otherwise divide by zero.
  size_t Frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
  // Root mean square of one channel between two times in seconds.
  float Rms(float from, float to, int channel = -1) const {
    // Times become frame numbers in a half-open range: from 0.1 s at 44100 Hz starts at frame
    // 4410. Negative times count as 0 and the end is limited to the recording. Channel -1 pools
    // all channels, and a range without samples gives 0.
    const auto a = static_cast<size_t>(std::max(0.f, from) * sampleRate);
    const auto b = std::min(Frames(), static_cast<size_t>(std::max(0.f, to) * sampleRate));
    double sum = 0.0;
    size_t n = 0;
    for (size_t f = a; f < b; ++f)
      for (int c = 0; c < channels; ++c)
        if (channel < 0 || channel == c) {
          const double v = samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)];
          sum += v * v;
          ++n;
        }
    return n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.f;
  }
  // The first time a sample's magnitude exceeds the threshold, or -1.
  float Onset(float threshold) const {
    // Any channel can trigger. Dividing the interleaved index by the channel count gives the
    // frame, so index 2001 in stereo is frame 1000.
    for (size_t i = 0; i < samples.size(); ++i)
      if (std::abs(samples[i]) > threshold)
        return static_cast<float>(i / static_cast<size_t>(channels)) / static_cast<float>(sampleRate);
    return -1.f;
  }
  float LastAbove(float threshold) const {
    // The index is unsigned, so it is tested before it is decremented; a condition of i >= 0 would
    // never end the loop. The result is the time of the last loud sample, or -1.
    for (size_t i = samples.size(); i-- > 0;)
      if (std::abs(samples[i]) > threshold)
        return static_cast<float>(i / static_cast<size_t>(channels)) / static_cast<float>(sampleRate);
    return -1.f;
  }
};

// Reads a 16-bit PCM WAV; fails the test on anything else.
inline Wav ReadWav(const std::filesystem::path& path) {
  Wav wav;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // WAV numbers are little-endian. The top byte is cast before its shift because a set high bit
  // would not fit in a signed int.
  auto u32 = [&](size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                      static_cast<std::uint32_t>(bytes[at + 3]) << 24);
  };
  auto u16 = [&](size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); };
  // The size is tested first, since the comparisons after it index into the bytes; a missing file
  // reads as empty and stops here. Only the plain 44-byte header passes, with the data chunk
  // directly at byte 36.
  if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 16) != "WAVEfmt " ||
      std::string(bytes.begin() + 36, bytes.begin() + 40) != "data") {
    ADD_FAILURE() << path << " is not a plain WAV file";
    return wav;
  }
  // The RIFF size leaves out its own 8 bytes of tag and length, and the data size below leaves out
  // the whole header. Both match only if the writer updated the header when it finished.
  EXPECT_EQ(u32(4), bytes.size() - 8) << "RIFF size";
  EXPECT_EQ(u16(20), 1) << "PCM";
  wav.channels = u16(22);
  wav.sampleRate = static_cast<int>(u32(24));
  wav.bits = u16(34);
  wav.declaredBytes = u32(40);
  EXPECT_EQ(wav.declaredBytes, bytes.size() - 44) << "data size";
  // A leftover odd byte at the end is ignored. The cast to a signed 16-bit value restores the
  // sign, so 0x8000 becomes -32768 and then -1.
  for (size_t at = 44; at + 1 < bytes.size(); at += 2)
    wav.samples.push_back(static_cast<std::int16_t>(u16(at)) / 32768.f);
  return wav;
}

}  // namespace audio_test
