#include "app/Simulation.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace app {

int RunSimulation(const SimulationOptions& options, std::ostream& out, std::ostream& err) {
  engine::RuntimeOptions runtimeOptions;
  runtimeOptions.contentDir = options.content;
  runtimeOptions.dataDir = options.dataDir;
  runtimeOptions.seed = options.seed;
  runtimeOptions.culture = options.culture;
  engine::Runtime runtime(runtimeOptions);

  const auto errors = runtime.content().CheckAll();
  if (!errors.empty()) {
    for (const auto& e : errors) err << e.ToString() << "\n";
    err << "the content has errors; not starting\n";
    return 1;
  }
  if (runtime.scenes().SceneCountInBuildSettings() == 0) {
    err << "the build lists no scenes\n";
    return 1;
  }
  if (!options.audioOut.empty() && !runtime.audio().StartRecording(options.audioOut)) {
    err << "cannot write the sound mix to " << options.audioOut << "\n";
    return 1;
  }
  runtime.scenes().LoadScene(0);
  long long frames = 0;
  for (; frames < options.maxFrames; ++frames) runtime.Step();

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
