/*
 * Records progression events in memory and appends each as a line of JSON to a file, opening and
 * closing that file for every event. The memory list is filled first, so a failed write loses
 * nothing from it. Two flags limit the early-call warning and the write error to one log line
 * each.
 */
#include "platform/services/Analytics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/services/DebugLog.h"

namespace engine {
namespace fs = std::filesystem;

Analytics::Analytics(std::string dataDir, DebugLog& log) : dataDir_(std::move(dataDir)), log_(log) {}

void Analytics::Initialize() {
  initialized_ = true;
}

const char* Analytics::StatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "unknown";
}

void Analytics::ProgressionEvent(ProgressionStatus status, const std::string& progression) {
  if (!initialized_ && !warnedUninitialized_) {
    warnedUninitialized_ = true;
    log_.LogWarning("analytics: progression event before Initialize");
  }
  events_.push_back({status, progression});
  if (dataDir_ == ":memory:") return;

  // Keys in this order for people reading the file; a name that is not UTF-8 must not throw.
  const nlohmann::ordered_json object = {{"status", StatusName(status)}, {"progression", progression}};
  // An indent of -1 keeps the object on one line, and line breaks inside the name are escaped, so
  // one event is one line.
  const std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string error;
  // Append is tested first, so every event still tries the file after a failure; the flag silences
  // only the log.
  if (!Append(line, error) && !reportedWriteFailure_) {
    reportedWriteFailure_ = true;
    log_.LogError(fmt::format("analytics: cannot write {}: {}; events are kept in memory only",
                              (fs::path(dataDir_) / kFileName).string(), error));
  }
}

bool Analytics::Append(const std::string& line, std::string& error) {
  std::error_code ec;
  // A failure here is not checked, since fopen then fails and supplies the reason.
  fs::create_directories(dataDir_, ec);
  const std::string path = (fs::path(dataDir_) / kFileName).string();
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  // Saved at once, because fclose may change errno.
  const int writeErrno = errno;
  // Buffered bytes may reach the disk only now, so a full disk can show up here first.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = std::strerror(written ? errno : writeErrno);
    return false;
  }
  return true;
}

}  // namespace engine
