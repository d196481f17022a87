// The built `grenadier` run as a shell runs it: exit codes and what it says for the command lines a
// player or a script gets wrong, and a headless run that leaves no progress behind.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "TestSupport.h"
#include "app/Version.h"

namespace app {
namespace {

struct ProgramRun {
  int code = -1;
  std::string out, err;
};

std::string ReadProgramOutput(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// args are shell words, quoted by the caller where needed; env is prefixed to the command.
ProgramRun RunProgram(const test_support::TempDir& dir, const std::string& args, const std::string& env = "") {
  const std::string command = fmt::format(R"({} "{}/src/app/grenadier" --content "{}" {} > "{}" 2> "{}" < /dev/null)",
                                          env, GRENADIER_BUILD_DIR, GRENADIER_CONTENT_DIR, args, dir.File("out"),
                                          dir.File("err"));
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadProgramOutput(dir.File("out")),
          ReadProgramOutput(dir.File("err"))};
}

TEST(ProgramTest, HonestExitsAndMessages) {
  struct Case {
    const char* label;
    const char* args;
    bool succeeds;
    const char* said;  // part of stdout for a success, of stderr otherwise
  };
  const std::string version = std::string("grenadier ") + kVersion;
  const Case cases[] = {
      {"an unknown command names itself", "frobnicate", false, "no command \"frobnicate\""},
      {"an empty data directory is refused", "sim --data-dir ''", false, "--data-dir: must not be empty"},
      {"zero frames is refused in plain words", "sim --max-frames 0", false, "--max-frames: expected a positive whole number"},
      {"an unknown language is refused", "sim --language fr", false, "--language: expected en|de"},
      {"the version", "--version", true, version.c_str()},
      {"bare options open the game as play does", "--scene Nope", false, "there is no scene \"Nope\" in the build"},
      {"a sound mix that cannot be written fails the run", "sim --levels 1 --audio-out /dev/full", false,
       "\"/dev/full\" could not be completed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test_support::TempDir dir;
    const ProgramRun run = RunProgram(dir, c.args);
    if (c.succeeds) {
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    } else {
      EXPECT_NE(run.code, 0) << run.out;
      EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
      EXPECT_LT(run.err.size(), 2000u) << run.err;  // no 300-digit numbers, no screens of noise
    }
  }
}

// Without --data-dir a headless run plays from fresh progress, in a directory of its own that it
// removes: the user's progress is neither read nor touched, and two runs tell the same story.
TEST(ProgramTest, SimPlaysFromFreshProgressAndLeavesNothingBehind) {
  test_support::TempDir dir, home, temp;
  std::filesystem::create_directories(home.path() / "grenadier");
  home.Write("grenadier/marker", "the user's own data directory");
  const std::string env =
      fmt::format(R"(HOME="{}" XDG_DATA_HOME="{}" TMPDIR="{}")", home.str(), home.str(), temp.str());
  const ProgramRun first = RunProgram(dir, "sim --levels 1", env);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.out.rfind("SC Level 1: complete", 0), 0u) << first.out;
  const ProgramRun second = RunProgram(dir, "sim --levels 1", env);
  EXPECT_EQ(second.out, first.out);
  EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "the run's data directory was left behind";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path() / "grenadier"),
                          std::filesystem::directory_iterator()),
            1);
}

// A window opened where no sound output can be (this kind of machine has no sound card; elsewhere
// the device opens and nothing is said at all): one line of the game's own, none of the audio
// libraries' noise. Under the sanitizers the child's leak check is off: the sound libraries it loads
// and unloads while failing to open a device keep their configuration to the end, which is theirs.
TEST(ProgramTest, AWindowWithoutSoundSaysSoInOneLine) {
  test_support::TempDir dir, data;
  const ProgramRun run = RunProgram(dir, fmt::format(R"(play --frames 3 --data-dir "{}")", data.str()),
                                    "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("AL lib:"), std::string::npos) << run.err;
  for (size_t start = 0, end; start < run.err.size(); start = end + 1) {
    end = run.err.find('\n', start);
    if (end == std::string::npos) end = run.err.size();
    const std::string line = run.err.substr(start, end - start);
    if (line.empty()) continue;
    EXPECT_TRUE(line.rfind("warning: ", 0) == 0 || line.rfind("error: ", 0) == 0) << "not ours: " << line;
  }
}

}  // namespace
}  // namespace app
