/*
 * Turns the argument list into one options object and hands it to the content check, the windowed
 * game, a simulation or a balance report. The parser is built first, with its options bound to an
 * Arguments object; WithCommand then scans the raw words against that parser and puts in the
 * default command, and only then does parsing fill the object. The common values are copied into
 * the chosen run's own options last. Words the parser or WithCommand refuses end in an exit code
 * before any run starts.
 */
#include "app/CommandLine.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/ContentCheck.h"
#include "app/DataDirectory.h"
#include "app/InstallLayout.h"
#include "app/LanguageSetting.h"
#include "app/Play.h"
#include "app/Report.h"
#include "app/Simulation.h"
#include "app/Version.h"

namespace app {

namespace {

// These must match the subcommands RunCommandLine registers: WithCommand refuses a word missing
// here before the parser sees it.
constexpr const char* kCommands[] = {"sim", "play", "check-content"};

// A positive decimal count, or nothing.
std::optional<long long> ParseCount(const std::string& text) {
  // At most 18 digits keep stoll from overflowing, as 999999999999999999 is below the long long
  // limit of about 9.2e18. Signs and decimal points fail the digit test, so "-5" and "1.5" give
  // nothing, while "007" gives 7.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const long long n = std::stoll(text);
  return n > 0 ? std::optional<long long>(n) : std::nullopt;
}

std::optional<int> ParseLevelCount(const std::string& text) {
  const std::optional<long long> n = ParseCount(text);
  // The limit keeps the cast to int exact: 3000000000 passes ParseCount but would not fit a 32-bit
  // int, so it gives nothing.
  return n && *n <= 999999999 ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

// What the command line sets.
struct Arguments {
  std::string content = DefaultContentDirectory();
  std::string dataDir;
  std::string culture = "en-US";
  std::string language;
  std::string levels = "all";
  SimulationOptions sim;
  ReportOptions report;
  PlayOptions play;
};

void AddCommonOptions(CLI::App& cli, Arguments& a) {
  cli.add_option("--content", a.content, "content folder")->capture_default_str();
  // Later code reads an empty directory as "not given", so an empty value typed here is refused
  // rather than taken for the default. A check accepts by returning an empty string and refuses by
  // returning the error text.
  cli.add_option("--data-dir", a.dataDir, "where progress is kept (default: the user's data directory; sim: a fresh one)")
      ->check([](const std::string& v) { return v.empty() ? std::string("must not be empty") : std::string(); });
  cli.add_option("--culture", a.culture, "number format: en-US or de-DE")->capture_default_str();
  cli.add_option("--language", a.language, "the game's language: " + LanguageCodes() + " (remembered; default en)")
      ->check([](const std::string& v) { return IsLanguageCode(v) ? std::string() : "expected " + LanguageCodes(); });
}

CLI::App* AddSim(CLI::App& cli, Arguments& a) {
  CLI::App* sim = cli.add_subcommand("sim", "run the game headless");
  sim->add_option("--seed", a.sim.seed, "random seed")->capture_default_str();
  sim->add_option("--levels", a.levels, "stop after N completed levels, or play the campaign through")
      ->capture_default_str()
      ->check([](const std::string& v) {
        // Only the form is checked here; the text stays in a.levels until RunCommandLine parses it
        // once more.
        return v == "all" || ParseLevelCount(v) ? std::string() : std::string("expected a positive number or all");
      });
  sim->add_option("--max-frames", a.sim.maxFrames, "a safety stop; reaching it exits non-zero")
      ->capture_default_str()
      ->check([](const std::string& v) { return ParseCount(v) ? std::string() : std::string("expected a positive whole number"); });
  sim->add_flag("--json", a.sim.json, "print the outcome as JSON");
  sim->add_option("--audio-out", a.sim.audioOut, "render the run's sound mix to a WAV file");
  // excludes looks its options up by name, so --seed, --json and --audio-out must be registered
  // above this one.
  CLI::Option* report =
      sim->add_option("--report", a.report.file, "play seeded campaigns and write the balance report (HTML, CSV beside)")
          ->excludes("--seed")
          ->excludes("--json")
          ->excludes("--audio-out");
  sim->add_option("--campaigns", a.report.campaigns, "campaigns of the report, seeds 1 to N")
      ->capture_default_str()
      ->check(CLI::Range(1, 100000))
      ->needs(report);
  sim->add_option("--jobs", a.report.jobs, "processes of the report (default: one per core)")
      ->check(CLI::Range(1, 1024))
      ->needs(report);
  return sim;
}

CLI::App* AddPlay(CLI::App& cli, Arguments& a) {
  CLI::App* play = cli.add_subcommand("play", "open the game in a window (the default)");
  play->add_option("--scene", a.play.scene, "open this scene of the build instead of the first")
      ->check([](const std::string& v) { return v.empty() ? std::string("expected a scene's name") : std::string(); });
  play->add_flag("--autopilot", a.play.autopilot, "let the autopilot play");
  play->add_option("--frames", a.play.frames, "stop after this many frames (default: when the window closes)")
      ->check([](const std::string& v) { return ParseCount(v) ? std::string() : std::string("expected a positive whole number"); });
  play->add_option("--screenshot", a.play.screenshot, "render off screen and save the last frame as PNG");
  play->add_option("--width", a.play.width, "window width in pixels")->capture_default_str();
  play->add_option("--height", a.play.height, "window height in pixels")->capture_default_str();
  play->add_option("--seed", a.play.seed, "random seed")->capture_default_str();
  play->add_option("--safe-area", a.play.safeArea,
                   "fit the UI to a phone's safe area: iPhoneX, iPhoneXsMax, Pixel3XL_LSL or Pixel3XL_LSR");
  return play;
}

// The report's children are this very program, run with the same content and settings.
ReportOptions ReportFor(const Arguments& a, const char* argv0) {
  ReportOptions report = a.report;
  std::error_code ec;
  // With an error_code a failed lookup does not throw; argv[0], made absolute against the current
  // directory, then takes its place.
  report.program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) report.program = std::filesystem::absolute(argv0).string();
  report.content = a.content;
  report.culture = a.culture;
  report.levels = a.sim.levels;
  report.maxFrames = a.sim.maxFrames;
  return report;
}

// Whether the option (as written, "--name" or "--name=value") needs the next argument as its value,
// on the program or any of its commands.
bool TakesNextArgument(const CLI::App& cli, const std::string& arg) {
  if (arg.find('=') != std::string::npos) return false;
  const CLI::Option* option = cli.get_option_no_throw(arg);
  // The filter that accepts everything is needed: without one CLI11 lists just the commands
  // already parsed, and at this point none is. An option of the program itself wins over a
  // command's of the same name.
  for (const CLI::App* command : cli.get_subcommands([](const CLI::App*) { return true; }))
    if (!option) option = command->get_option_no_throw(arg);
  // Flags have a minimum size of 0 and unknown options stay null; both give false, so the next
  // word is judged on its own.
  return option && option->get_type_size_min() > 0;
}

// The arguments with the command made explicit: bare `grenadier`, or only options, opens the game as
// `play` does. Nothing, with an error printed, when the first word is no command.
std::optional<std::vector<char*>> WithCommand(const CLI::App& cli, int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  bool onlyAsks = false;  // for help or the version: the program's own answer
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind('-', 0) == 0) {
      onlyAsks = onlyAsks || arg == "--help" || arg == "-h" || arg == "--version";
      // Skips the value so that it is not taken for a command: in "--width 800" the 800 would
      // otherwise be refused as an unknown one.
      if (TakesNextArgument(cli, arg)) ++i;
      continue;
    }
    // The first word that is neither an option nor an option's value decides. "--data-dir x sim"
    // passes over x, finds sim and goes back unchanged.
    for (const char* command : kCommands)
      if (arg == command) return args;
    std::cerr << fmt::format("error: there is no command \"{}\"; the commands are sim, play and check-content\n", arg);
    return std::nullopt;
  }
  // The returned vector keeps this pointer, so the word needs static storage, and it is a writable
  // array because the elements are char*.
  static char play[] = "play";
  // The word goes right after the program's name: "--width 800" becomes "play --width 800". A lone
  // --help is left as it is and so prints the program's help, not that of play.
  if (!onlyAsks) args.insert(args.begin() + 1, play);
  return args;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App cli{"Grenadier: throw bombs, break buildings, collect dog tags. Without a command it opens the game."};
  cli.require_subcommand(0, 1);
  cli.fallthrough();  // the common options may also follow the command
  cli.set_version_flag("--version", std::string("grenadier ") + kVersion);
  // The options hold references into this object, so it must stay in place until parsing is done.
  Arguments a;
  AddCommonOptions(cli, a);
  CLI::App* simCommand = AddSim(cli, a);
  CLI::App* checkCommand = cli.add_subcommand("check-content", "validate every document of a content folder");
  CLI::App* playCommand = AddPlay(cli, a);

  // Runs after all options are registered, since it looks them up to tell values from commands.
  std::optional<std::vector<char*>> args = WithCommand(cli, argc, argv);
  if (!args) return 2;
  try {
    cli.parse(static_cast<int>(args->size()), args->data());
  } catch (const CLI::ParseError& e) {
    // Requests for help or the version arrive here as exceptions too; exit prints the answer and
    // gives 0 for them, non-zero for real errors.
    return cli.exit(e);
  }

  if (*checkCommand) return CheckContent(a.content, std::cout, std::cerr);
  if (*playCommand) {
    a.play.content = a.content;
    a.play.dataDir = a.dataDir.empty() ? UserDataDirectory() : a.dataDir;
    a.play.culture = a.culture;
    a.play.language = a.language;
    return RunPlay(a.play, std::cout, std::cerr);
  }
  if (*simCommand) {
    a.sim.content = a.content;
    a.sim.dataDir = a.dataDir;  // empty: a fresh one for the run
    a.sim.culture = a.culture;
    a.sim.language = a.language;
    // Bad text was refused during parsing, so an empty result here means "all". This must precede
    // ReportFor, which copies the limit.
    a.sim.levels = ParseLevelCount(a.levels);
    if (!a.report.file.empty()) return RunReport(ReportFor(a, argv[0]), std::cerr);
    return RunSimulation(a.sim, std::cout, std::cerr);
  }
  return 0;
}

}  // namespace app
