// The page's program: the same PlaySession as `grenadier play`, driven by the browser's frame callback
// instead of a loop (a page must return to the browser every frame). The page (web/glue.js) has
// mounted the data directory on IndexedDB and read it in before main runs; here each committed write
// asks it to copy the directory back. The page reads the game's state from Module.grenadierState.

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/Play.h"
#include "app/StoreSync.h"
#include "app/Window.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/PreferenceStore.h"

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kCanvas = "#canvas";
// Past twice the CSS pixels a phone's GPU fills far more pixels than anyone sees.
constexpr double kMaxPixelRatio = 2.0;
// How often, in frames, the page's view of the progress is refreshed (a store read each time).
constexpr long long kStateEvery = 30;

// clang-format off
EM_JS(int, WebOption, (const char* name, int fallback), {
  const options = Module.grenadierOptions || {};
  const value = options[UTF8ToString(name)];
  return value === undefined ? fallback : (value | 0);
});
// The scene asked for in the page's address, or empty (the build's first); malloc'ed, freed by the caller.
EM_JS(char*, WebSceneOption, (), {
  const scene = (Module.grenadierOptions || {}).scene || "";
  const size = lengthBytesUTF8(scene) + 1;
  const text = _malloc(size);
  stringToUTF8(scene, text, size);
  return text;
});
EM_JS(void, WebSyncStore, (), { Module.grenadierSync(); });
EM_JS(void, WebPublishState, (double frame, const char* scene, int level, int coin, double frameMs), {
  if (Module.grenadierFirstFrameMs === undefined) Module.grenadierFirstFrameMs = performance.now();
  Module.grenadierState = {frame: frame, scene: UTF8ToString(scene), level: level, coin: coin, frameMs: frameMs};
});
EM_JS(void, WebStopped, (int code), { Module.grenadierStopped(code); });
// clang-format on

struct WebGame {
  std::unique_ptr<app::PlaySession> session;
  app::StoreSync store{kDataDir};
  long long frame = 0;
  double busyMs = 0;  // the game's own time in the frames since the last publication
};

WebGame* game = nullptr;  // the page's one game; it lives as long as the tab

// The canvas's pixels follow its CSS box (the page fits that to the screen's safe area) times the
// device's pixel ratio, capped.
void FitCanvas(SDL_Window* window) {
  double cssWidth = 0, cssHeight = 0;
  if (emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) return;
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
  const int width = std::max(16, static_cast<int>(std::lround(cssWidth * ratio)));
  const int height = std::max(16, static_cast<int>(std::lround(cssHeight * ratio)));
  int current = 0, currentHeight = 0;
  SDL_GetWindowSize(window, &current, &currentHeight);
  if (current != width || currentHeight != height) SDL_SetWindowSize(window, width, height);
}

void PublishState(engine::Runtime& runtime) {
  const auto& scene = runtime.scenes().GetActiveScene();
  WebPublishState(static_cast<double>(game->frame), scene.Name().c_str(), runtime.prefs().GetInt("Level", 0),
                  runtime.prefs().GetInt("Coin", 0), game->busyMs / kStateEvery);
  game->busyMs = 0;
}

void WebFrame() {
  const double start = emscripten_get_now();
  FitCanvas(game->session->window().Handle());
  const bool more = game->session->Frame();
  game->busyMs += emscripten_get_now() - start;
  ++game->frame;
  if (game->store.Changed()) WebSyncStore();
  if (game->frame % kStateEvery == 1 || !more) PublishState(game->session->runtime());
  if (!more) {
    emscripten_cancel_main_loop();
    WebStopped(game->session->Finish(std::cout));
  }
}

}  // namespace

int main() {
  app::PlayOptions options;
  options.content = "/content";
  options.dataDir = kDataDir;
  options.font = "/fonts/DejaVuSans.ttf";
  options.autopilot = WebOption("autopilot", 0) != 0;
  options.autopilotAfterMenu = true;
  options.contentChecked = true;  // by the build, before it packed the content (cmake/WebTarget.cmake)
  options.seed = static_cast<std::uint32_t>(WebOption("seed", 1));
  char* scene = WebSceneOption();
  options.scene = scene;
  std::free(scene);
  double cssWidth = 540, cssHeight = 960;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  options.width = std::clamp(static_cast<int>(cssWidth), 16, 8192);
  options.height = std::clamp(static_cast<int>(cssHeight), 16, 8192);

  game = new WebGame();
  int exitCode = 0;
  game->session = app::PlaySession::Start(options, std::cerr, exitCode);
  if (!game->session) {
    WebStopped(exitCode);
    return exitCode;
  }
  // 0: the browser's own frame rate (requestAnimationFrame); the runtime survives main's return.
  emscripten_set_main_loop(&WebFrame, 0, false);
  return 0;
}
