#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/DataDirectory.h"
#include "app/Diagnostics.h"

namespace engine {
class Font;
class Runtime;
namespace gl {
class Renderer;
}
}  // namespace engine

namespace app {

class Autopilot;
class Window;
class WindowInput;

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
  // The autopilot takes over only once a person has left the first scene (the browser's test taps
  // Start itself).
  bool autopilotAfterMenu = false;
  // The content was checked as a whole when it was packed (the browser's page): the start checks only
  // the scene asked for, not every document again before the first frame.
  bool contentChecked = false;
};

// A game in a window, frame by frame: the native loop (RunPlay) and the browser's per-frame callback
// drive the same object. With a screenshot it renders off screen on the simulated clock (so a run
// reproduces, frame for frame the same as a headless run of the same seed); otherwise it runs on the
// real clock with sound. The autopilot, when asked for, plays through the same touches a person's
// would be.
class PlaySession {
 public:
  // The options' checks and the set-up (content, window, renderer, first scene); null when either
  // fails, with the reason reported on `err` and the exit code in `exitCode`.
  static std::unique_ptr<PlaySession> Start(const PlayOptions& options, std::ostream& err, int& exitCode);
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  // One frame: events, the autopilot, a step, presenting. False once the run is over: the window
  // closed, the frame count was reached, or the game failed (ExitCode says which).
  bool Frame();
  // After the last frame: the screenshot, when asked for, and its line on `out`. The exit code.
  int Finish(std::ostream& out);

  int ExitCode() const { return exitCode_; }
  engine::Runtime& runtime() { return *runtime_; }
  Window& window() { return *window_; }
  Diagnostics& report() { return report_; }

 private:
  PlaySession(const PlayOptions& options, std::ostream& err);
  bool SetUp();
  void SyncSizes();
  bool PollEvents();
  void Step();

  PlayOptions options_;
  // Ends the simulated phone layout once the runtime is gone.
  struct SafeAreaReset {
    ~SafeAreaReset();
  };

  Diagnostics report_;  // before the runtime, whose log it follows
  SafeAreaReset safeAreaReset_;
  bool offscreen_ = false;
  DataDirectoryLock lock_;  // held from before the runtime opens the store until after it closes it
  // Declared in the order the objects are made; they go in reverse (the renderer before the runtime).
  std::unique_ptr<engine::Runtime> runtime_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<engine::gl::Renderer> renderer_;
  std::unique_ptr<engine::Font> font_;
  std::unique_ptr<WindowInput> input_;
  std::unique_ptr<Autopilot> autopilot_;
  long long frames_ = 0;  // 0: no end but the window's
  long long frame_ = 0;
  int wanted_ = 0;
  bool draw_ = true;
  int exitCode_ = 0;
  std::chrono::steady_clock::time_point last_;
};

// Window mode, to the end: the session's frames in a loop. Returns the exit code; every failure is
// one line on `err`.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
