#include "app/CommandLine.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/ContentCheck.h"
#include "app/DataDirectory.h"
#include "app/Simulation.h"

namespace app {

namespace {

// A positive decimal count, or nothing.
std::optional<int> ParseLevelCount(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int n = std::stoi(text);
  return n > 0 ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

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
  std::string levels = "all";
  simCommand->add_option("--levels", levels, "stop after N completed levels, or play the campaign through")
      ->capture_default_str()
      ->check([](const std::string& v) {
        return v == "all" || ParseLevelCount(v) ? std::string() : std::string("expected a positive number or all");
      });
  simCommand->add_option("--max-frames", sim.maxFrames, "a safety stop; reaching it exits non-zero")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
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
    sim.levels = ParseLevelCount(levels);
    return RunSimulation(sim, std::cout, std::cerr);
  }
  return 0;
}

}  // namespace app
