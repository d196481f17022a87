/*
 * Plays each seed in a child process and gathers the results in one thread. Run fills the free
 * places through Spawn, sleeps in waitpid until a child ends, and lets Collect make an outcome of
 * the exit status and the two captured files. Children end in any order, so running maps each
 * process id to its seed, and the seed less one is the place in the result. The scratch directory
 * holds the files Collect reads, so it lives until Run returns.
 */
#include "app/ReportRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <fmt/format.h>

// Declared by hand, as POSIX asks of programs that use it; through it the children inherit this
// process's environment.
extern char** environ;

namespace app {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A private directory for the children's progress and output, removed with everything in it. In
// memory when the system offers a RAM file system: the campaigns' progress is thrown away, and on a
// disk every dog tag's durable write waits for it (a campaign took twice as long).
class ScratchDirectory {
 public:
  // Takes the first base where a directory can be made. If none works, path_ stays empty, and Run
  // checks for that.
  ScratchDirectory() {
    std::error_code ec;
    for (const fs::path& base : {fs::path("/dev/shm"), fs::temp_directory_path(ec)}) {
      // mkdtemp needs the six X at the end and overwrites them in place, so the string must be
      // writable and afterwards holds the real name.
      std::string pattern = (base / "grenadier-report-XXXXXX").string();
      // base is empty when temp_directory_path reported an error through ec.
      if (!base.empty() && fs::is_directory(base, ec) && mkdtemp(pattern.data())) {
        path_ = pattern;
        return;
      }
    }
  }
  ~ScratchDirectory() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // A copy would delete the directory while the other object still used it.
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as empty text, which Collect then treats as no message or no
// document.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Blank lines at the end are ignored: "a\nb\n\n" gives "b". Text of nothing but line breaks gives
// an empty string.
std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return "";
  const size_t begin = text.find_last_of('\n', end);
  return text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1) + 1);
}

// Starts program with args, its stdout and stderr in the given files; -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With an empty standard input a child cannot wait for, or take, what is typed at the terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  // posix_spawn wants char* but does not write to the strings. The pointers lead into args, which
  // outlives the call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // argv[0] is taken as a path, with no search through PATH.
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// What one finished child left: its document when it printed one and ended as a campaign does (0,
// or 2 when its frame limit stopped it; the document then says so).
CampaignOutcome Collect(unsigned seed, int status, const fs::path& out, const fs::path& err) {
  CampaignOutcome outcome;
  outcome.seed = seed;
  // A signal is coded as shells do it: signal 9 becomes 137.
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The last line of standard error serves as the reason, added to the message only when there is
  // one.
  const std::string why = LastLine(ReadFile(err));
  if (!WIFEXITED(status)) {
    outcome.error = fmt::format("killed by signal {}{}", WTERMSIG(status), why.empty() ? "" : ": " + why);
    return outcome;
  }
  if (outcome.exitCode != 0 && outcome.exitCode != 2) {
    outcome.error = fmt::format("exit {}{}", outcome.exitCode, why.empty() ? "" : ": " + why);
    return outcome;
  }
  // The document is the last line of the output, so lines before it do no harm. With exceptions
  // turned off, bad JSON comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(LastLine(ReadFile(out)), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) outcome.error = "its output is not a JSON document";
  else outcome.document = std::move(doc);
  return outcome;
}

}  // namespace

// levels is passed on whenever it is set, even as 0, while a maxFrames of 0 leaves the option out.
std::vector<std::string> ReportRunner::Arguments(unsigned seed, const std::string& dataDir) const {
  std::vector<std::string> args{options_.program, "sim",  "--seed",    std::to_string(seed),   "--json",
                                "--data-dir",     dataDir, "--content", options_.content,       "--culture",
                                options_.culture};
  if (options_.levels) args.insert(args.end(), {"--levels", std::to_string(*options_.levels)});
  if (options_.maxFrames > 0) args.insert(args.end(), {"--max-frames", std::to_string(options_.maxFrames)});
  return args;
}

std::vector<CampaignOutcome> ReportRunner::Run(std::ostream& progress) {
  const int total = std::max(options_.campaigns, 0);
  std::vector<CampaignOutcome> outcomes(static_cast<size_t>(total));
  // Seeds are set beforehand, so an outcome that never reaches Collect still names its campaign.
  for (int i = 0; i < total; ++i) outcomes[i].seed = static_cast<unsigned>(i + 1);
  ScratchDirectory scratch;
  if (scratch.path().empty()) {
    for (CampaignOutcome& o : outcomes) o.error = "no temporary directory for the campaigns";
    return outcomes;
  }
  const auto start = Clock::now();
  auto last = start;
  std::map<pid_t, unsigned> running;
  int next = 1, done = 0;
  auto file = [&](unsigned seed, const char* kind) { return scratch.path() / fmt::format("seed-{}.{}", seed, kind); };
  while (done < total) {
    // jobs below 1 counts as 1; otherwise no child would ever start and done would never reach
    // total.
    while (next <= total && static_cast<int>(running.size()) < std::max(options_.jobs, 1)) {
      const unsigned seed = static_cast<unsigned>(next++);
      const pid_t pid = Spawn(Arguments(seed, (scratch.path() / fmt::format("seed-{}", seed)).string()),
                              file(seed, "out"), file(seed, "err"));
      if (pid > 0) running[pid] = seed;
      else {
        outcomes[seed - 1].error = fmt::format("cannot start {}: {}", options_.program, std::strerror(errno));
        // A child that did not start counts as done, or the outer loop would wait for it for ever.
        ++done;
      }
    }
    // Every start in this pass failed, so there is no child to wait for; the loop condition
    // decides whether to go on.
    if (running.empty()) continue;
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      // A signal only interrupted the wait; the children are still running.
      if (errno == EINTR) continue;
      break;  // no child left to wait for: nothing more will end
    }
    const auto it = running.find(pid);
    if (it == running.end()) continue;  // not one of ours
    // The child has ended, so both files are complete. The whole entry is replaced, and Collect
    // sets the seed again.
    outcomes[it->second - 1] = Collect(it->second, status, file(it->second, "out"), file(it->second, "err"));
    running.erase(it);
    ++done;
    const auto now = Clock::now();
    if (now - last >= std::chrono::seconds(1) || done == total) {
      last = now;
      progress << fmt::format("report: {} of {} campaigns done, {} running, {:.1f} s\n", done, total, running.size(),
                              std::chrono::duration<double>(now - start).count());
      progress.flush();
    }
  }
  return outcomes;
}

}  // namespace app
