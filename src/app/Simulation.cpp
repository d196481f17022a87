#include "app/Simulation.h"

#include <chrono>
#include <sstream>

#include <fmt/format.h>

#include "app/CacheDirectory.h"
#include "app/Campaign.h"
#include "app/ContentCheck.h"
#include "app/Diagnostics.h"
#include "platform/audio/AudioSystem.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"

namespace app {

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
  engine::RuntimeOptions runtimeOptions;
  runtimeOptions.contentDir = options.content;
  runtimeOptions.dataDir = options.dataDir;
  runtimeOptions.seed = options.seed;
  runtimeOptions.culture = options.culture;
  engine::Runtime runtime(runtimeOptions);
  report.Follow(runtime.log());
  if (runtime.scenes().SceneCountInBuildSettings() == 0) {
    report.Error("the build lists no scenes");
    return 1;
  }
  if (!options.audioOut.empty() && !runtime.audio().StartRecording(options.audioOut)) {
    report.Error("cannot write the sound mix to " + options.audioOut);
    return 1;
  }

  const auto wallStart = std::chrono::steady_clock::now();
  Campaign campaign(runtime, {options.levels, options.maxFrames});
  const CampaignSummary summary = campaign.Play(options.json ? nullptr : &out, &err);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (!options.audioOut.empty()) runtime.audio().FinishRecording();
  if (summary.stop == "no-start-scene") {
    // The load takes effect in the first frame; a game that cannot open its start scene has failed.
    report.Error(fmt::format("the start scene \"{}\" could not be loaded; not starting",
                             runtime.scenes().BuildList().front()));
    return 1;
  }

  out << (options.json ? Campaign::FormatJson(summary) : Campaign::FormatSummary(summary)) << "\n";
  err << fmt::format("sim: {} frames in {:.2f} s of wall-clock time ({:.0f}x real time)\n", summary.frames, wall,
                     wall > 0.0 ? summary.seconds / wall : 0.0);
  if (summary.stop == "max-frames") {
    report.Error(fmt::format("stopped at --max-frames {} before the run was over", options.maxFrames));
    return 2;
  }
  return 0;
}

}  // namespace app
