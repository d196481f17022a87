#include "app/Simulation.h"

#include <chrono>
#include <sstream>

#include <fmt/format.h>

#include "app/Campaign.h"
#include "app/ContentCheck.h"
#include "platform/audio/AudioSystem.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"

namespace app {

int RunSimulation(const SimulationOptions& options, std::ostream& out, std::ostream& err) {
  // Checked on a runtime of its own that keeps nothing, so refused content never touches the
  // player's progress.
  std::ostringstream quiet;
  if (CheckContent(options.content, quiet, err) != 0) {
    err << "the content has errors; not starting\n";
    return 1;
  }
  engine::RuntimeOptions runtimeOptions;
  runtimeOptions.contentDir = options.content;
  runtimeOptions.dataDir = options.dataDir;
  runtimeOptions.seed = options.seed;
  runtimeOptions.culture = options.culture;
  engine::Runtime runtime(runtimeOptions);
  if (!options.audioOut.empty() && !runtime.audio().StartRecording(options.audioOut)) {
    err << "cannot write the sound mix to " << options.audioOut << "\n";
    return 1;
  }

  const auto wallStart = std::chrono::steady_clock::now();
  Campaign campaign(runtime, {options.levels, options.maxFrames});
  const CampaignSummary summary = campaign.Play(options.json ? nullptr : &out, &err);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (!options.audioOut.empty()) runtime.audio().FinishRecording();

  out << (options.json ? Campaign::FormatJson(summary) : Campaign::FormatSummary(summary)) << "\n";
  err << fmt::format("sim: {} frames in {:.2f} s of wall-clock time ({:.0f}x real time)\n", summary.frames, wall,
                     wall > 0.0 ? summary.seconds / wall : 0.0);
  if (summary.stop == "max-frames") {
    err << fmt::format("sim: stopped at --max-frames {} before the run was over\n", options.maxFrames);
    return 2;
  }
  return 0;
}

}  // namespace app
