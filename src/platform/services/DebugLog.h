#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// The debug log. Every line is kept (tests read them). Warnings and errors also go to the sink, if
// one is set, each as exactly one line of text: the command line shows them to the player.
class DebugLog {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  void Log(std::string text) { Write(LogLevel::Info, std::move(text)); }
  void LogWarning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
  void LogError(std::string text) { Write(LogLevel::Error, std::move(text)); }

  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(const std::string& fragment) const;
  void Clear() { lines_.clear(); }
  // Also hands the sink the warnings and errors already kept, so nothing logged before is missed.
  void SetSink(Sink sink);
  // A sink that prints "error: ..." and "warning: ..." to stderr.
  void SetEcho(bool echo);

  // The text on one line: line breaks and other control characters become spaces.
  static std::string OneLine(const std::string& text);

  // While it lives, warnings and errors are held by it and reach neither the log nor the sink: a
  // content check that builds what a load builds reports them as content errors of its own.
  class Capture {
   public:
    explicit Capture(DebugLog& log);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    // The warnings and errors held so far, in order; the capture starts empty again.
    std::vector<LogLine> Take();

   private:
    friend class DebugLog;
    DebugLog& log_;
    Capture* outer_;
    std::vector<LogLine> held_;
  };

 private:
  void Write(LogLevel level, std::string text);

  std::vector<LogLine> lines_;
  Sink sink_;
  Capture* capture_ = nullptr;
};

}  // namespace engine
