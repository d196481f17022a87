#include "app/Play.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "app/InstallLayout.h"
#include "app/Screenshot.h"
#include "app/Window.h"
#include "app/WindowInput.h"
#include "platform/content/Content.h"
#include "platform/render/Font.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"

namespace app {

namespace {

// The longest step the real clock may take: after a stall (a dragged window, a breakpoint) the game
// goes on in slow motion instead of jumping.
constexpr float kMaxFrameSeconds = 0.1f;

}  // namespace

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  const bool offscreen = !options.screenshot.empty();
  if (options.autopilot) {
    err << "--autopilot: this build has no autopilot yet\n";
    return 2;
  }
  if (options.width < 16 || options.height < 16 || options.width > 8192 || options.height > 8192) {
    err << fmt::format("the window size {}x{} is not within 16..8192 pixels a side\n", options.width, options.height);
    return 2;
  }
  if (options.frames < 0) {
    err << "--frames must not be negative\n";
    return 2;
  }

  engine::RuntimeOptions runtimeOptions;
  runtimeOptions.contentDir = options.content;
  runtimeOptions.dataDir = options.dataDir;
  runtimeOptions.seed = options.seed;
  runtimeOptions.culture = options.culture;
  runtimeOptions.windowed = !offscreen;  // sound only when someone is there to hear it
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
  if (!options.scene.empty() && runtime.scenes().BuildIndexOf(options.scene) < 0) {
    err << fmt::format("there is no scene \"{}\" in the build\n", options.scene);
    return 1;
  }

  std::string error;
  auto window = Window::Open({options.width, options.height, offscreen, "Grenadier"}, error);
  if (!window) {
    err << error << "\n";
    return 1;
  }
  engine::gl::Renderer renderer(&Window::GetProcAddress, window->IsEs());
  if (!renderer.Initialise(error)) {
    err << "cannot draw: " << error << "\n";
    return 1;
  }
  engine::Font font;
  const std::string fontFile = options.font.empty() ? DefaultFontFile() : options.font;
  if (font.Load(fontFile)) renderer.SetFont(&font);
  else err << fmt::format("no font at \"{}\": texts are not drawn\n", fontFile);

  WindowInput input(runtime);
  input.SetFollowFocus(!offscreen);
  auto syncSizes = [&] {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    window->DrawableSize(dw, dh);
    window->WindowSize(ww, wh);
    input.SetSizes(dw, dh, ww, wh);
  };
  syncSizes();
  runtime.SetRenderCallback([&] {
    renderer.Render(runtime, runtime.screen().Width(), runtime.screen().Height());
  });

  if (options.scene.empty()) runtime.scenes().LoadScene(0);
  else runtime.scenes().LoadScene(options.scene);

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
    input.UpdateKeyboardStick();
    if (offscreen) {
      runtime.Step();
    } else {
      const auto now = std::chrono::steady_clock::now();
      const float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      runtime.Step(std::clamp(dt, 0.f, kMaxFrameSeconds));
    }
    window->Present();
  }

  if (offscreen) {
    const int w = runtime.screen().Width(), h = runtime.screen().Height();
    if (!WritePng(options.screenshot, renderer.ReadPixels(w, h), w, h)) {
      err << fmt::format("cannot write the screenshot to \"{}\"\n", options.screenshot);
      return 1;
    }
    out << fmt::format("screenshot: {} ({}x{}, frame {}, scene \"{}\", {})\n", options.screenshot, w, h, frames,
                       runtime.scenes().GetActiveScene().Name(), renderer.Description());
  }
  return 0;
}

}  // namespace app
