#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace app {

struct PlayOptions {
  std::string content;
  std::string dataDir;
  std::string culture = "en-US";
  std::string language;    // a code of LanguageSetting.h; empty: the stored choice, else English
  std::string scene;       // empty: the build's first scene
  std::string screenshot;  // a PNG of the last frame, rendered off screen
  std::string font;        // empty: the shipped DejaVu Sans
  std::string safeArea;    // a phone layout whose safe area the UI is fitted to, for development
  long long frames = 0;    // 0: until the window closes (1 with a screenshot)
  int width = 540;
  int height = 960;
  std::uint32_t seed = 1;
  bool autopilot = false;
};

// Window mode. With a screenshot it renders off screen on the simulated clock (so a run reproduces,
// frame for frame the same as a headless run of the same seed) and writes the last frame; otherwise it
// opens a window on the real clock with sound. The autopilot, when asked for, plays through the same
// touches a person's would be. Returns the
// exit code; every failure is one line on `err`.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
