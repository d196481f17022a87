/*
 * Streams floats to a 16-bit WAV file whose length is unknown until the end. Open writes a header
 * with size 0, Write appends and counts samples, and Close goes back to fill in the real sizes.
 */
#include "platform/audio/WavWriter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
void Put32(std::ofstream& out, std::uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  out.write(b, 4);
}
void Put16(std::ofstream& out, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  out.write(b, 2);
}
}  // namespace

bool WavWriter::Open(const std::string& path, int sampleRate, int channels) {
  // Completes a file still open, so a writer can be reused.
  Close();
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) return false;
  sampleRate_ = sampleRate;
  channels_ = channels;
  samplesWritten_ = 0;
  WriteHeader(0);
  return static_cast<bool>(out_);
}

void WavWriter::WriteHeader(std::uint32_t dataBytes) {
  out_.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of header follow, then the data.
  Put32(out_, 36 + dataBytes);
  out_.write("WAVEfmt ", 8);
  Put32(out_, 16);
  Put16(out_, 1);  // PCM
  Put16(out_, static_cast<std::uint16_t>(channels_));
  Put32(out_, static_cast<std::uint32_t>(sampleRate_));
  // Bytes per second: 48000 Hz stereo gives 192000.
  Put32(out_, static_cast<std::uint32_t>(sampleRate_ * channels_ * 2));
  Put16(out_, static_cast<std::uint16_t>(channels_ * 2));
  Put16(out_, 16);
  out_.write("data", 4);
  Put32(out_, dataBytes);
}

void WavWriter::Write(const float* samples, size_t count) {
  if (!out_.is_open()) return;
  buffer_.resize(count);
  for (size_t i = 0; i < count; ++i)
    buffer_[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
  // WAV is little-endian, like every platform the engine targets.
  out_.write(reinterpret_cast<const char*>(buffer_.data()), static_cast<std::streamsize>(count * 2));
  samplesWritten_ += count;
}

bool WavWriter::Close() {
  if (!out_.is_open()) return false;
  const std::uint64_t bytes = samplesWritten_ * 2;
  // The sizes are 32-bit fields, and the 36 header bytes must fit as well.
  const bool fits = bytes <= 0xFFFFFFFFull - 36;
  out_.seekp(0);
  WriteHeader(static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFull - 36)));
  const bool ok = static_cast<bool>(out_) && fits;
  out_.close();
  // Closing flushes what is buffered and can itself fail, so the stream is checked again.
  return ok && !out_.fail();
}

}  // namespace engine
