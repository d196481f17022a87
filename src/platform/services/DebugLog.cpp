#include "platform/services/DebugLog.h"

#include <cstdio>

namespace engine {

bool DebugLog::Contains(const std::string& fragment) const {
  for (const LogLine& line : lines_)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

void DebugLog::Write(LogLevel level, std::string text) {
  if (echo_) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
  }
  // A long headless run must not grow without bound.
  constexpr size_t kMaxLines = 100000;
  if (lines_.size() >= kMaxLines) lines_.erase(lines_.begin(), lines_.begin() + kMaxLines / 2);
  lines_.push_back({level, std::move(text)});
}

}  // namespace engine
