/*
 * Runs the game as a session that is set up once, advanced frame by frame and then finished. SetUp
 * works in a fixed order because later parts use earlier ones: the directory lock, the runtime
 * with its content and language, the window, the renderer, the input and at last the first scene.
 * Each frame handles events, lets the autopilot act, steps the runtime and presents. exitCode_ is
 * shared by all stages: Frame stops once it is non-zero, and Finish then returns it without
 * writing a screenshot.
 */
#include "app/Play.h"

#include <SDL.h>

#include <algorithm>

#include <fmt/format.h>

#include "app/Autopilot.h"
#include "app/InstallLayout.h"
#include "app/LanguageSetting.h"
#include "app/Screenshot.h"
#include "app/Window.h"
#include "app/WindowInput.h"
#include "platform/content/Content.h"
#include "platform/render/Font.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"
#include "ui/UISafeArea.h"

namespace app {

namespace {

// The longest step the real clock may take: after a stall (a dragged window, a hidden tab) the game
// goes on in slow motion instead of jumping.
constexpr float kMaxFrameSeconds = 0.1f;

// The options alone: 0, or the exit code after reporting what is wrong.
int CheckOptions(const PlayOptions& options, Diagnostics& report) {
  if (options.width < 16 || options.height < 16 || options.width > 8192 || options.height > 8192) {
    report.Error(fmt::format("the window size {}x{} is not within 16..8192 pixels a side", options.width, options.height));
    return 2;
  }
  // Zero already means "no limit given", so only negative counts are refused.
  if (options.frames < 0) {
    report.Error("--frames must not be negative");
    return 2;
  }
  // SetUp dereferences the result of this same lookup without testing it, so an unknown name must
  // be stopped here.
  if (!options.safeArea.empty() && !game::UISafeArea::SimDeviceFromName(options.safeArea)) {
    report.Error(fmt::format("--safe-area: no phone layout \"{}\" (iPhoneX, iPhoneXsMax, Pixel3XL_LSL, Pixel3XL_LSR)",
                             options.safeArea));
    return 2;
  }
  return 0;
}

// The simulated phone layout is process-wide; it lasts as long as the session.
void SimulateSafeArea(game::UISafeArea::SimDevice device) {
  game::UISafeArea::Sim = device;
  game::UISafeArea::EnableAuthoring(device != game::UISafeArea::SimDevice::None);
}

// The content (unless it was checked when packed) and the scene asked for: 0, or the exit code after
// reporting what is wrong.
int CheckContent(engine::Runtime& runtime, const PlayOptions& options, Diagnostics& report) {
  // Content already checked when packed gets an empty list here, but the scene checks below still
  // run.
  const auto errors = options.contentChecked ? std::vector<engine::ContentError>{} : runtime.content().CheckAll();
  if (!errors.empty()) {
    for (const auto& e : errors) report.Error(e.ToString());
    report.Error("the content has errors; not starting");
    return 1;
  }
  if (runtime.scenes().SceneCountInBuildSettings() == 0) {
    report.Error("the build lists no scenes");
    return 1;
  }
  if (!options.scene.empty() && runtime.scenes().BuildIndexOf(options.scene) < 0) {
    report.Error(fmt::format("there is no scene \"{}\" in the build", options.scene));
    return 1;
  }
  return 0;
}

}  // namespace

PlaySession::PlaySession(const PlayOptions& options, std::ostream& err)
    : options_(options), report_(err), offscreen_(!options.screenshot.empty()) {}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
PlaySession::~PlaySession() = default;

PlaySession::SafeAreaReset::~SafeAreaReset() { SimulateSafeArea(game::UISafeArea::SimDevice::None); }

std::unique_ptr<PlaySession> PlaySession::Start(const PlayOptions& options, std::ostream& err, int& exitCode) {
  // The constructor is private, so make_unique could not call it.
  std::unique_ptr<PlaySession> session(new PlaySession(options, err));
  exitCode = CheckOptions(options, session->report_);
  if (exitCode != 0) return nullptr;
  if (!session->SetUp()) {
    exitCode = session->exitCode_;
    return nullptr;
  }
  return session;
}

bool PlaySession::SetUp() {
  // Counts as failed until the last step sets 0, so each early return below leaves the right code
  // behind.
  exitCode_ = 1;
  if (!options_.safeArea.empty()) SimulateSafeArea(*game::UISafeArea::SimDeviceFromName(options_.safeArea));
  // Taken before the runtime is made, so a second game stops before it opens the progress. Success
  // may still come with a message, which is then only a warning.
  if (std::string message; !lock_.Acquire(options_.dataDir, message)) {
    report_.Error(message);
    return false;
  } else if (!message.empty()) {
    report_.Warning(message);
  }
  engine::RuntimeOptions runtimeOptions;
  runtimeOptions.contentDir = options_.content;
  runtimeOptions.dataDir = options_.dataDir;
  runtimeOptions.seed = options_.seed;
  runtimeOptions.culture = options_.culture;
  runtimeOptions.windowed = !offscreen_;  // sound only when someone is there to hear it
  runtime_ = std::make_unique<engine::Runtime>(runtimeOptions);
  report_.Follow(runtime_->log());
  if (CheckContent(*runtime_, options_, report_) != 0) return false;
  if (!ApplyLanguage(*runtime_, options_.language, report_)) return false;

  std::string error;
  window_ = Window::Open({options_.width, options_.height, offscreen_, "Grenadier"}, error);
  if (!window_) {
    report_.Error(error);
    return false;
  }
  // Drawing functions are looked up through the window's GetProcAddress, so the window has to be
  // open by now.
  renderer_ = std::make_unique<engine::gl::Renderer>(&Window::GetProcAddress, window_->IsEs());
  if (!renderer_->Initialise(error)) {
    report_.Error("cannot draw: " + error);
    return false;
  }
  font_ = std::make_unique<engine::Font>();
  const std::string fontFile = options_.font.empty() ? DefaultFontFile() : options_.font;
  // A missing font is no reason to stop: the game starts and only its texts are left out.
  if (font_->Load(fontFile)) renderer_->SetFont(font_.get());
  else report_.Warning(fmt::format("no font at \"{}\": texts are not drawn", fontFile));

  input_ = std::make_unique<WindowInput>(*runtime_);
  input_->SetFollowFocus(!offscreen_);
  SyncSizes();
  // A screenshot needs only its own frame drawn: the game never reads what was drawn, so the frames
  // before it run at the simulation's speed and the result is the same.
  draw_ = !offscreen_;
  // The callback reads draw_ at each call, so Step can switch drawing on or off without setting it
  // again. It captures this, which stays valid because the session lives on the heap and cannot be
  // copied.
  runtime_->SetRenderCallback([this] {
    if (draw_) renderer_->Render(*runtime_, runtime_->screen().Width(), runtime_->screen().Height());
  });
  // Cannot be negative: CheckContent has refused names outside the build. Frame compares the
  // active scene with it after the first step.
  wanted_ = options_.scene.empty() ? 0 : runtime_->scenes().BuildIndexOf(options_.scene);
  runtime_->scenes().LoadScene(wanted_);
  if (options_.autopilot && !options_.autopilotAfterMenu) autopilot_ = std::make_unique<Autopilot>(*runtime_);
  // A given count wins; without one a screenshot run lasts 1 frame and a window run has no limit.
  frames_ = options_.frames > 0 ? options_.frames : offscreen_ ? 1 : 0;
  // The clock starts after the set-up, so loading time is not counted in the first frame's step.
  last_ = std::chrono::steady_clock::now();
  exitCode_ = 0;
  return true;
}

void PlaySession::SyncSizes() {
  int dw = 0, dh = 0, ww = 0, wh = 0;
  window_->DrawableSize(dw, dh);
  window_->WindowSize(ww, wh);
  input_->SetSizes(dw, dh, ww, wh);
}

bool PlaySession::PollEvents() {
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // Handle stands before && so that events queued behind a close request are still handled and
    // open stays false.
    open = input_->Handle(event) && open;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncSizes();
  }
  return open;
}

void PlaySession::Step() {
  if (offscreen_) {
    // True in the last frame only: with frames_ at 3, that is when frame_ is 2. It is set before
    // the step so that the render callback sees it.
    draw_ = frame_ + 1 == frames_;
    runtime_->Step();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const float dt = std::chrono::duration<float>(now - last_).count();
  last_ = now;
  // A stall of 0.5 s advances the game by 0.1 s; the rest is dropped, as last_ has already moved
  // on.
  runtime_->Step(std::clamp(dt, 0.f, kMaxFrameSeconds));
}

bool PlaySession::Frame() {
  if (exitCode_ != 0 || (frames_ != 0 && frame_ >= frames_)) return false;
  if (!PollEvents()) return false;
  input_->BeforeFrame();
  // Only reached without an autopilot when autopilotAfterMenu held it back; a build index above 0
  // means the first scene has been left.
  if (!autopilot_ && options_.autopilot && runtime_->scenes().GetActiveScene().BuildIndex() > 0)
    autopilot_ = std::make_unique<Autopilot>(*runtime_);
  // Acts before the step, so that its input counts in this same frame.
  if (autopilot_) autopilot_->BeforeFrame();
  Step();
  window_->Present();
  // The load takes effect in the first frame; a game that cannot open its scene has failed.
  if (frame_ == 0 && runtime_->scenes().GetActiveScene().BuildIndex() != wanted_) {
    report_.Error(fmt::format("the scene \"{}\" could not be loaded; not starting",
                              runtime_->scenes().BuildList()[static_cast<size_t>(wanted_)]));
    exitCode_ = 1;
    return false;
  }
  ++frame_;
  // Counted after presenting, so with frames_ at 1 the single frame is complete before this
  // returns false.
  return frames_ == 0 || frame_ < frames_;
}

int PlaySession::Finish(std::ostream& out) {
  if (exitCode_ != 0 || !offscreen_) return exitCode_;
  const int w = runtime_->screen().Width(), h = runtime_->screen().Height();
  // Reads back what the last frame drew, so it must follow the loop and come before the session is
  // destroyed.
  if (!WritePng(options_.screenshot, renderer_->ReadPixels(w, h), w, h)) {
    report_.Error(fmt::format("cannot write the screenshot to \"{}\"", options_.screenshot));
    return exitCode_ = 1;
  }
  const auto& stats = renderer_->LastStats();
  out << fmt::format("screenshot: {} ({}x{}, frame {}, scene \"{}\", {}; {} meshes, {} world quads, {} UI quads)\n",
                     options_.screenshot, w, h, frames_, runtime_->scenes().GetActiveScene().Name(),
                     renderer_->Description(), stats.meshes, stats.quads, stats.uiQuads);
  return 0;
}

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  int exitCode = 0;
  auto session = PlaySession::Start(options, err, exitCode);
  if (!session) return exitCode;
  // The body is empty because Frame does the work and also tells whether to go on.
  while (session->Frame()) {
  }
  return session->Finish(out);
}

}  // namespace app
