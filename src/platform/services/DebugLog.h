#pragma once

#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// The debug log. Every line is kept (tests read them); echoing to stderr is for the command line.
class DebugLog {
 public:
  void Log(std::string text) { Write(LogLevel::Info, std::move(text)); }
  void LogWarning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
  void LogError(std::string text) { Write(LogLevel::Error, std::move(text)); }

  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(const std::string& fragment) const;
  void Clear() { lines_.clear(); }
  void SetEcho(bool echo) { echo_ = echo; }

 private:
  void Write(LogLevel level, std::string text);

  std::vector<LogLine> lines_;
  bool echo_ = false;
};

}  // namespace engine
