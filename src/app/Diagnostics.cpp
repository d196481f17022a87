/*
 * Turns each message into a single prefixed line and writes it, flushed at once, unless the set of
 * lines printed so far already holds it.
 */
#include "app/Diagnostics.h"

#include "platform/services/DebugLog.h"

namespace app {

void Diagnostics::Follow(engine::DebugLog& log) {
  log.SetSink([this](engine::LogLevel level, const std::string& text) {
    level == engine::LogLevel::Error ? Error(text) : Warning(text);
  });
}

void Diagnostics::Print(const char* prefix, const std::string& text) {
  const std::string line = prefix + engine::DebugLog::OneLine(text);
  if (printed_.insert(line).second) err_ << line << "\n" << std::flush;
}

}  // namespace app
