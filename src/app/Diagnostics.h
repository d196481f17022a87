#pragma once

#include <ostream>
#include <set>
#include <string>

namespace engine {
class DebugLog;
}

namespace app {

// What the player is told on stderr: every warning and error once, one line each ("error: ...",
// "warning: ..."). The same fault can reach it twice (the runtime logs a bad build.json that the
// content check then lists); it is printed the first time only.
class Diagnostics {
 public:
  explicit Diagnostics(std::ostream& err) : err_(err) {}
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;

  void Error(const std::string& text) { Print("error: ", text); }
  void Warning(const std::string& text) { Print("warning: ", text); }
  // Prints what the log already holds and, from now on, each warning and error it receives. The
  // log keeps a pointer to this object: declare it before the Runtime that owns the log.
  void Follow(engine::DebugLog& log);

 private:
  void Print(const char* prefix, const std::string& text);

  std::ostream& err_;
  std::set<std::string> printed_;
};

}  // namespace app
