#include "app/Simulation.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "app/CacheDirectory.h"
#include "app/Campaign.h"
#include "app/ContentCheck.h"
#include "app/DataDirectory.h"
#include "app/Diagnostics.h"
#include "app/LanguageSetting.h"
#include "platform/audio/AudioSystem.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"

namespace app {

namespace {

// A headless run plays from fresh progress unless told where to keep it, so it never spends a
// player's dog tags; the directory goes with the run.
class FreshDataDirectory {
 public:
  FreshDataDirectory() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "grenadier-sim-XXXXXX").string();
    if (!ec && mkdtemp(pattern.data())) path_ = pattern;
  }
  ~FreshDataDirectory() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  FreshDataDirectory(const FreshDataDirectory&) = delete;
  FreshDataDirectory& operator=(const FreshDataDirectory&) = delete;

  const std::string& Path() const { return path_; }  // empty when none could be made

 private:
  std::string path_;
};

// The directory the run keeps its progress in, held for the run: the one asked for, locked, or a
// fresh one. Empty, with the reason reported, when the run cannot start.
std::string HoldDataDirectory(const std::string& asked, DataDirectoryLock& lock,
                              std::optional<FreshDataDirectory>& fresh, Diagnostics& report) {
  if (std::string message; !lock.Acquire(asked, message)) {
    report.Error(message);
    return {};
  } else if (!message.empty()) {
    report.Warning(message);
  }
  if (!asked.empty()) return asked;
  fresh.emplace();
  if (fresh->Path().empty()) report.Error("cannot make a temporary data directory; give one with --data-dir");
  return fresh->Path();
}

// What must hold before the first frame: scenes to play, the language, a sound mix that can be
// written.
bool ReadyToPlay(engine::Runtime& runtime, const SimulationOptions& options, Diagnostics& report) {
  if (runtime.scenes().SceneCountInBuildSettings() == 0) {
    report.Error("the build lists no scenes");
    return false;
  }
  if (!ApplyLanguage(runtime, options.language, report)) return false;
  if (!options.audioOut.empty() && !runtime.audio().StartRecording(options.audioOut)) {
    report.Error("cannot write the sound mix to " + options.audioOut);
    return false;
  }
  return true;
}

int PlayCampaign(engine::Runtime& runtime, const SimulationOptions& options, Diagnostics& report, std::ostream& out,
                 std::ostream& err) {
  const auto wallStart = std::chrono::steady_clock::now();
  Campaign campaign(runtime, {options.levels, options.maxFrames});
  const CampaignSummary summary = campaign.Play(options.json ? nullptr : &out, &err);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // The audio system has said why in the log.
  const bool mixWritten = options.audioOut.empty() || runtime.audio().FinishRecording();
  if (summary.stop == CampaignStop::NoStartScene) {
    // The load takes effect in the first frame; a game that cannot open its start scene has failed.
    report.Error(fmt::format("the start scene \"{}\" could not be loaded; not starting",
                             runtime.scenes().BuildList().front()));
    return 1;
  }

  out << (options.json ? Campaign::FormatJson(summary) : Campaign::FormatSummary(summary)) << "\n";
  err << fmt::format("sim: {} frames in {:.2f} s of wall-clock time ({:.0f}x real time)\n", summary.frames, wall,
                     wall > 0.0 ? summary.seconds / wall : 0.0);
  if (summary.stop == CampaignStop::MaxFrames) {
    report.Error(fmt::format("stopped at --max-frames {} before the run was over", options.maxFrames));
    return 2;
  }
  return mixWritten ? 0 : 1;
}

}  // namespace

int RunSimulation(const SimulationOptions& options, std::ostream& out, std::ostream& err) {
  UseNavMeshCache();
  // Checked on a runtime of its own that keeps nothing, so refused content never touches the
  // player's progress.
  std::ostringstream quiet;
  if (CheckContent(options.content, quiet, err) != 0) {
    err << "error: the content has errors; not starting\n";
    return 1;
  }
  Diagnostics report(err);
  DataDirectoryLock lock;
  std::optional<FreshDataDirectory> fresh;
  const std::string dataDir = HoldDataDirectory(options.dataDir, lock, fresh, report);
  if (dataDir.empty()) return 1;
  engine::RuntimeOptions runtimeOptions;
  runtimeOptions.contentDir = options.content;
  runtimeOptions.dataDir = dataDir;
  runtimeOptions.seed = options.seed;
  runtimeOptions.culture = options.culture;
  engine::Runtime runtime(runtimeOptions);
  report.Follow(runtime.log());
  if (!ReadyToPlay(runtime, options, report)) return 1;
  return PlayCampaign(runtime, options, report, out, err);
}

}  // namespace app
