#pragma once

#include <string>
#include <vector>

namespace engine {

class DebugLog;

enum class ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };

struct AnalyticsEvent {
  ProgressionStatus status;
  std::string progression;
};

// Progression events, kept in memory and appended to analytics.jsonl in the data directory, one
// object per line: {"status":"start"|"complete"|"fail","progression":"<scene name>"}. Nothing is
// written for the data directory ":memory:". An event sent before Initialize is still recorded,
// with a warning once, so a wrong start-up order shows instead of losing data. A failed write is
// logged once and never stops the game; the event stays in memory.
class Analytics {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  Analytics(std::string dataDir, DebugLog& log);

  void Initialize();
  bool IsInitialized() const { return initialized_; }
  void ProgressionEvent(ProgressionStatus status, const std::string& progression);

  const std::vector<AnalyticsEvent>& Events() const { return events_; }
  // "start", "complete" or "fail".
  static const char* StatusName(ProgressionStatus status);

 private:
  bool Append(const std::string& line, std::string& error);

  std::string dataDir_;
  DebugLog& log_;
  bool initialized_ = false;
  bool warnedUninitialized_ = false;
  bool reportedWriteFailure_ = false;
  std::vector<AnalyticsEvent> events_;
};

}  // namespace engine
