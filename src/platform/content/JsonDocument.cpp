/*
 * Turns a file or a text into a JSON value, or into one Problem saying why it was refused.
 * ReadFile loads the bytes and hands them to Parse, which runs the nlohmann parser with a
 * StrictTracker behind its callback. The tracker mirrors the open lists and objects on a stack, so
 * a refusal made mid-parse carries the pointer of the member concerned.
 */
#include "platform/content/JsonDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

namespace engine {
namespace {

using Json = nlohmann::json;

// Follows the parser's events to know the JSON pointer of what it reads, and refuses what the
// library would accept: duplicate keys (it keeps the last) and nesting past the limit.
class StrictTracker {
 public:
  explicit StrictTracker(JsonDocument::Problem& problem) : problem_(problem) {}

  bool Failed() const { return failed_; }

  bool OnEvent(int, Json::parse_event_t event, Json& parsed) {
    // The parser reads on after a false return and only discards values, so later events must not
    // touch the frames or replace the first problem.
    if (failed_) return false;
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        // Checked before the push: with 100 containers open the next one is refused, and the
        // pointer names the place of that container.
        if (frames_.size() >= static_cast<size_t>(JsonDocument::kMaxDepth))
          return Fail(Here(), fmt::format("lists and objects nest deeper than {} levels", JsonDocument::kMaxDepth));
        frames_.push_back({event == Json::parse_event_t::array_start, 0, {}, {}});
        return true;
      case Json::parse_event_t::key: {
        Frame& top = frames_.back();
        top.key = parsed.get<std::string>();
        if (!top.keys.insert(top.key).second)
          return Fail(Here(), fmt::format("the key \"{}\" appears twice in this object", top.key));
        return true;
      }
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        frames_.pop_back();
        // A closed container is itself one finished member of the list around it, so that list's
        // index moves on.
        MemberDone();
        return true;
      case Json::parse_event_t::value:
        MemberDone();
        return true;
    }
    return true;
  }

  // The pointer of the member being read.
  std::string Here() const {
    // Lists contribute their index and objects their current key: in {"a": [1, 1e999]} the number
    // fails with index 1 under key a, giving /a/1.
    Json::json_pointer pointer;
    for (const Frame& f : frames_) pointer.push_back(f.array ? std::to_string(f.next) : f.key);
    return pointer.to_string();
  }

 private:
  struct Frame {
    bool array;
    size_t next;
    std::string key;
    std::unordered_set<std::string> keys;
  };

  // Advances lists only, since an object's key is replaced by its next key event. A bare top-level
  // value has no frame, hence the empty check.
  void MemberDone() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().next;
  }
  bool Fail(std::string pointer, std::string message) {
    failed_ = true;
    problem_ = {std::move(pointer), std::move(message)};
    return false;
  }

  JsonDocument::Problem& problem_;
  std::vector<Frame> frames_;
  bool failed_ = false;
};

}  // namespace

std::optional<Json> JsonDocument::Parse(std::string_view text, Problem& problem) {
  if (text.size() > kMaxBytes) {
    problem = {"", fmt::format("{} bytes is more than the {} a document may hold", text.size(), kMaxBytes)};
    return std::nullopt;
  }
  StrictTracker tracker(problem);
  try {
    Json document = Json::parse(
        text, [&](int depth, Json::parse_event_t event, Json& parsed) { return tracker.OnEvent(depth, event, parsed); });
    // Parsing can end normally after a refusal, with a value that has parts discarded, so the
    // tracker is asked before the document is returned.
    if (tracker.Failed()) return std::nullopt;
    return document;
  } catch (const Json::parse_error& e) {
    // A syntax error further on must not overwrite the refusal already recorded.
    if (!tracker.Failed()) problem = {"", fmt::format("not valid JSON (at byte {}): {}", e.byte, e.what())};
  } catch (const Json::exception& e) {
    // A number beyond double range (1e999) arrives here, not as a parse error.
    if (!tracker.Failed()) problem = {tracker.Here(), fmt::format("not valid JSON: {}", e.what())};
  }
  return std::nullopt;
}

std::optional<Json> JsonDocument::ReadFile(const std::filesystem::path& path, Problem& problem) {
  // O_NONBLOCK: opening a named pipe must not wait for a writer; fstat then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = {"", fmt::format("cannot be opened: {}", std::strerror(errno))};
    return std::nullopt;
  }
  struct stat info {};
  std::string text;
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    problem = {"", fmt::format("cannot be read: {}", std::strerror(errno))};
  } else if (!S_ISREG(info.st_mode)) {
    problem = {"", "is not a regular file"};
    ok = false;
  } else if (static_cast<unsigned long long>(info.st_size) > kMaxBytes) {
    problem = {"", fmt::format("{} bytes is more than the {} a document may hold", info.st_size, kMaxBytes)};
    ok = false;
  }
  if (ok) {
    // Bounding the read by the size from fstat keeps a file that grows meanwhile within kMaxBytes.
    // One read may return fewer bytes than asked, hence the loop.
    text.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (ok && got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = {"", fmt::format("cannot be read: {}", std::strerror(errno))};
        ok = false;
      } else if (n == 0) {
        text.resize(got);  // shrank while being read: parse what is there
        break;
      } else {
        got += static_cast<size_t>(n);
      }
    }
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return Parse(text, problem);
}

}  // namespace engine
