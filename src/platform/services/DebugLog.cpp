/*
 * Keeps log lines in memory and passes warnings and errors on to an optional sink. Every line
 * enters through Write, where an active capture takes warnings and errors before sink or log sees
 * them. Info lines go to the log even during a capture.
 */
#include "platform/services/DebugLog.h"

#include <cstdio>
#include <utility>

namespace engine {

bool DebugLog::Contains(const std::string& fragment) const {
  for (const LogLine& line : lines_)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

std::string DebugLog::OneLine(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  for (char c : text) {
    // The cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, from counting as
    // control characters. A run of controls becomes one space, so "a\r\nb" gives "a b".
    const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    if (!control) line.push_back(c);
    else if (line.empty() || line.back() != ' ') line.push_back(' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

void DebugLog::SetSink(Sink sink) {
  sink_ = std::move(sink);
  if (!sink_) return;
  for (const LogLine& line : lines_)
    if (line.level != LogLevel::Info) sink_(line.level, OneLine(line.text));
}

void DebugLog::SetEcho(bool echo) {
  if (!echo) return SetSink(nullptr);
  SetSink([](LogLevel level, const std::string& text) {
    std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "error: " : "warning: ", text.c_str());
  });
}

// Captures nest through outer_, so they must end in the reverse order of their creation.
DebugLog::Capture::Capture(DebugLog& log) : log_(log), outer_(log.capture_) {
  log_.capture_ = this;
}

DebugLog::Capture::~Capture() {
  log_.capture_ = outer_;
}

std::vector<LogLine> DebugLog::Capture::Take() {
  return std::exchange(held_, {});
}

void DebugLog::Write(LogLevel level, std::string text) {
  if (capture_ && level != LogLevel::Info) {
    capture_->held_.push_back({level, std::move(text)});
    return;
  }
  if (sink_ && level != LogLevel::Info) sink_(level, OneLine(text));
  // A long headless run must not grow without bound.
  constexpr size_t kMaxLines = 100000;
  // Dropping the oldest half at once makes the costly shift of the vector rare.
  if (lines_.size() >= kMaxLines) lines_.erase(lines_.begin(), lines_.begin() + kMaxLines / 2);
  lines_.push_back({level, std::move(text)});
}

}  // namespace engine
