#include "app/CommandLine.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/ContentCheck.h"
#include "app/DataDirectory.h"
#include "app/Simulation.h"

namespace app {

int RunCommandLine(int argc, char** argv) {
  CLI::App cli{"Grenadier: throw bombs, break buildings, collect dog tags."};
  cli.require_subcommand(1);
  cli.fallthrough();  // the common options may also follow the command

  std::string content = GRENADIER_DEFAULT_CONTENT;
  std::string dataDir;
  cli.add_option("--content", content, "content folder")->capture_default_str();
  cli.add_option("--data-dir", dataDir, "where progress is kept (default: the user's data directory)");
  std::string culture = "en-US";
  cli.add_option("--culture", culture, "number format: en-US or de-DE")->capture_default_str();

  SimulationOptions sim;
  auto* simCommand = cli.add_subcommand("sim", "run the game headless");
  simCommand->add_option("--seed", sim.seed, "random seed")->capture_default_str();
  simCommand->add_option("--max-frames", sim.maxFrames, "how many frames to run")->capture_default_str();
  simCommand->add_flag("--json", sim.json, "print the outcome as JSON");
  simCommand->add_option("--audio-out", sim.audioOut, "render the run's sound mix to a WAV file");

  auto* checkCommand = cli.add_subcommand("check-content", "validate every document of a content folder");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }

  if (*checkCommand) return CheckContent(content, std::cout, std::cerr);
  if (*simCommand) {
    sim.content = content;
    sim.dataDir = dataDir.empty() ? UserDataDirectory() : dataDir;
    sim.culture = culture;
    return RunSimulation(sim, std::cout, std::cerr);
  }
  return 0;
}

}  // namespace app
