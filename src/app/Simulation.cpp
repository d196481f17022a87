#include "app/Simulation.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Diagnostics.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace app {

int RunSimulation(const SimulationOptions& options, std::ostream& out, std::ostream& err) {
  Diagnostics report(err);
  engine::RuntimeOptions runtimeOptions;
  runtimeOptions.contentDir = options.content;
  runtimeOptions.dataDir = options.dataDir;
  runtimeOptions.seed = options.seed;
  runtimeOptions.culture = options.culture;
  engine::Runtime runtime(runtimeOptions);
  report.Follow(runtime.log());

  const auto errors = runtime.content().CheckAll();
  if (!errors.empty()) {
    for (const auto& e : errors) report.Error(e.ToString());
    report.Error("the content has errors; not starting");
    return 1;
  }
  if (runtime.scenes().SceneCountInBuildSettings() == 0) {
    report.Error("the build lists no scenes");
    return 1;
  }
  if (!options.audioOut.empty() && !runtime.audio().StartRecording(options.audioOut)) {
    report.Error("cannot write the sound mix to " + options.audioOut);
    return 1;
  }
  runtime.scenes().LoadScene(0);
  long long frames = 0;
  for (; frames < options.maxFrames; ++frames) {
    runtime.Step();
    // The load takes effect in the first frame; a game that cannot open its start scene has failed.
    if (frames == 0 && runtime.scenes().GetActiveScene().BuildIndex() != 0) {
      report.Error(fmt::format("the start scene \"{}\" could not be loaded; not starting",
                               runtime.scenes().BuildList().front()));
      return 1;
    }
  }

  if (!options.audioOut.empty()) runtime.audio().FinishRecording();
  const std::string scene = runtime.scenes().GetActiveScene().Name();
  if (options.json) {
    out << nlohmann::json{{"scene", scene}, {"frames", frames}, {"seed", options.seed}}.dump() << "\n";
  } else {
    out << fmt::format("scene: {}\nframes: {}\n", scene, frames);
  }
  return 0;
}

}  // namespace app
