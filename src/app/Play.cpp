#include "app/Play.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include <fmt/format.h>

#include "app/Autopilot.h"
#include "app/DataDirectory.h"
#include "app/Diagnostics.h"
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

// The longest step the real clock may take: after a stall (a dragged window, a breakpoint) the game
// goes on in slow motion instead of jumping.
constexpr float kMaxFrameSeconds = 0.1f;

}  // namespace

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  Diagnostics report(err);
  const bool offscreen = !options.screenshot.empty();
  if (options.width < 16 || options.height < 16 || options.width > 8192 || options.height > 8192) {
    report.Error(fmt::format("the window size {}x{} is not within 16..8192 pixels a side", options.width, options.height));
    return 2;
  }
  if (options.frames < 0) {
    report.Error("--frames must not be negative");
    return 2;
  }
  const auto device = options.safeArea.empty() ? game::UISafeArea::SimDevice::None
                                                : game::UISafeArea::SimDeviceFromName(options.safeArea);
  if (!device) {
    report.Error(fmt::format("--safe-area: no phone layout \"{}\" (iPhoneX, iPhoneXsMax, Pixel3XL_LSL, Pixel3XL_LSR)",
                             options.safeArea));
    return 2;
  }
  // The simulation is process-wide; it ends with the run.
  struct SafeAreaSimulation {
    explicit SafeAreaSimulation(game::UISafeArea::SimDevice d) {
      game::UISafeArea::Sim = d;
      game::UISafeArea::EnableAuthoring(d != game::UISafeArea::SimDevice::None);
    }
    ~SafeAreaSimulation() {
      game::UISafeArea::Sim = game::UISafeArea::SimDevice::None;
      game::UISafeArea::EnableAuthoring(false);
    }
  } simulation(*device);

  DataDirectoryLock lock;
  if (std::string message; !lock.Acquire(options.dataDir, message)) {
    report.Error(message);
    return 1;
  } else if (!message.empty()) {
    report.Warning(message);
  }
  engine::RuntimeOptions runtimeOptions;
  runtimeOptions.contentDir = options.content;
  runtimeOptions.dataDir = options.dataDir;
  runtimeOptions.seed = options.seed;
  runtimeOptions.culture = options.culture;
  runtimeOptions.windowed = !offscreen;  // sound only when someone is there to hear it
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
  if (!ApplyLanguage(runtime, options.language, report)) return 1;
  if (!options.scene.empty() && runtime.scenes().BuildIndexOf(options.scene) < 0) {
    report.Error(fmt::format("there is no scene \"{}\" in the build", options.scene));
    return 1;
  }

  std::string error;
  auto window = Window::Open({options.width, options.height, offscreen, "Grenadier"}, error);
  if (!window) {
    report.Error(error);
    return 1;
  }
  engine::gl::Renderer renderer(&Window::GetProcAddress, window->IsEs());
  if (!renderer.Initialise(error)) {
    report.Error("cannot draw: " + error);
    return 1;
  }
  engine::Font font;
  const std::string fontFile = options.font.empty() ? DefaultFontFile() : options.font;
  if (font.Load(fontFile)) renderer.SetFont(&font);
  else report.Warning(fmt::format("no font at \"{}\": texts are not drawn", fontFile));

  WindowInput input(runtime);
  input.SetFollowFocus(!offscreen);
  auto syncSizes = [&] {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    window->DrawableSize(dw, dh);
    window->WindowSize(ww, wh);
    input.SetSizes(dw, dh, ww, wh);
  };
  syncSizes();
  // A screenshot needs only its own frame drawn: the game never reads what was drawn, so the frames
  // before it run at the simulation's speed and the result is the same.
  bool draw = !offscreen;
  runtime.SetRenderCallback([&] {
    if (draw) renderer.Render(runtime, runtime.screen().Width(), runtime.screen().Height());
  });

  const int wanted = options.scene.empty() ? 0 : runtime.scenes().BuildIndexOf(options.scene);
  runtime.scenes().LoadScene(wanted);

  std::optional<Autopilot> autopilot;
  if (options.autopilot) autopilot.emplace(runtime);

  const long long frames = options.frames > 0 ? options.frames : offscreen ? 1 : 0;
  auto last = std::chrono::steady_clock::now();
  bool open = true;
  for (long long frame = 0; open && (frames == 0 || frame < frames); ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      open = input.Handle(event) && open;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) syncSizes();
    }
    if (!open) break;
    input.BeforeFrame();
    if (autopilot) autopilot->BeforeFrame();
    if (offscreen) {
      draw = frame + 1 == frames;
      runtime.Step();
    } else {
      const auto now = std::chrono::steady_clock::now();
      const float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      runtime.Step(std::clamp(dt, 0.f, kMaxFrameSeconds));
    }
    window->Present();
    // The load takes effect in the first frame; a game that cannot open its scene has failed.
    if (frame == 0 && runtime.scenes().GetActiveScene().BuildIndex() != wanted) {
      report.Error(fmt::format("the scene \"{}\" could not be loaded; not starting", runtime.scenes().BuildList()[static_cast<size_t>(wanted)]));
      return 1;
    }
  }

  if (offscreen) {
    const int w = runtime.screen().Width(), h = runtime.screen().Height();
    if (!WritePng(options.screenshot, renderer.ReadPixels(w, h), w, h)) {
      report.Error(fmt::format("cannot write the screenshot to \"{}\"", options.screenshot));
      return 1;
    }
    const auto& stats = renderer.LastStats();
    out << fmt::format("screenshot: {} ({}x{}, frame {}, scene \"{}\", {}; {} meshes, {} world quads, {} UI quads)\n",
                       options.screenshot, w, h, frames, runtime.scenes().GetActiveScene().Name(),
                       renderer.Description(), stats.meshes, stats.quads, stats.uiQuads);
  }
  return 0;
}

}  // namespace app
