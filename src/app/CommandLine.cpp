#include "app/CommandLine.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/ContentCheck.h"
#include "app/DataDirectory.h"
#include "app/InstallLayout.h"
#include "app/Play.h"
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

  std::string content = DefaultContentDirectory();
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

  PlayOptions play;
  auto* playCommand = cli.add_subcommand("play", "open the game in a window");
  playCommand->add_option("--scene", play.scene, "open this scene of the build instead of the first")
      ->check([](const std::string& v) { return v.empty() ? std::string("expected a scene's name") : std::string(); });
  playCommand->add_flag("--autopilot", play.autopilot, "let the autopilot play");
  playCommand->add_option("--frames", play.frames, "stop after this many frames (default: when the window closes)")
      ->check(CLI::PositiveNumber);
  playCommand->add_option("--screenshot", play.screenshot, "render off screen and save the last frame as PNG");
  playCommand->add_option("--width", play.width, "window width in pixels")->capture_default_str();
  playCommand->add_option("--height", play.height, "window height in pixels")->capture_default_str();
  playCommand->add_option("--seed", play.seed, "random seed")->capture_default_str();
  playCommand->add_option("--safe-area", play.safeArea,
                          "fit the UI to a phone's safe area: iPhoneX, iPhoneXsMax, Pixel3XL_LSL or Pixel3XL_LSR");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }

  if (*checkCommand) return CheckContent(content, std::cout, std::cerr);
  if (*playCommand) {
    play.content = content;
    play.dataDir = dataDir.empty() ? UserDataDirectory() : dataDir;
    play.culture = culture;
    return RunPlay(play, std::cout, std::cerr);
  }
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
