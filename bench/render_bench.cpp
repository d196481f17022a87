// Window mode's frame cost at 540 x 960 under whatever GL the machine has (Mesa's llvmpipe software
// rasteriser in CI): the busiest shipped level under the autopilot, rendered off screen, lit as the
// game draws it, in flat colours (the floor of filling the screen, which lighting is measured
// against) and at lower render scales. Reports frames per second of wall time, CPU time per
// frame (every thread of the process: llvmpipe rasterises on worker threads), and the renderer's share
// of the frame (reading the scene and drawing it, up to the rasteriser finishing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/Autopilot.h"
#include "app/InstallLayout.h"
#include "app/Window.h"
#include "platform/render/Font.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"

namespace {

struct Look {
  bool flat = false;  // meshes unlit in their plain colours: the fill floor lighting is measured against
  float scale = 1.f;  // the renderer's render scale
};

void RunLevel(benchmark::State& state, const std::string& scene, Look look) {
  std::string error;
  auto window = app::Window::Open({540, 960, true, "bench"}, error);
  if (!window) {
    state.SkipWithError(("no off-screen GL context: " + error).c_str());
    return;
  }
  engine::gl::Renderer renderer(&app::Window::GetProcAddress, window->IsEs());
  if (!renderer.Initialise(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  renderer.SetFlatShading(look.flat);
  renderer.SetRenderScale(look.scale);
  engine::Font font;
  if (font.Load(app::DefaultFontFile())) renderer.SetFont(&font);

  const auto data = std::filesystem::temp_directory_path() / ("grenadier-render-bench-" + std::to_string(::getpid()));
  {
    engine::RuntimeOptions options;
    options.contentDir = GRENADIER_CONTENT_DIR;
    options.dataDir = data.string();
    engine::Runtime runtime(options);
    runtime.screen().SetSize(540, 960);
    double renderSeconds = 0.0, collectSeconds = 0.0;
    bool draw = false;
    runtime.SetRenderCallback([&] {
      if (!draw) return;
      const auto start = std::chrono::steady_clock::now();
      renderer.Render(runtime, 540, 960);
      renderer.Finish();
      renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      collectSeconds += renderer.LastStats().collectSeconds;
    });
    app::Autopilot pilot(runtime);
    runtime.scenes().LoadScene(scene);
    // Into the fight: the autopilot walks towards the enemies for five seconds.
    for (int i = 0; i < 300; ++i) {
      pilot.BeforeFrame();
      runtime.Step();
    }
    draw = true;
    const auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
      pilot.BeforeFrame();
      runtime.Step();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = frames / wall;
    state.counters["renderer_share"] = renderSeconds / wall;
    state.counters["render_ms"] = 1000.0 * renderSeconds / frames;  // reading, drawing and finishing a frame
    state.counters["scene_read_share"] = collectSeconds / wall;  // of which reading the scene on the CPU
    state.counters["meshes"] = static_cast<double>(renderer.LastStats().meshes);
    state.counters["ui_quads"] = static_cast<double>(renderer.LastStats().uiQuads);
    state.SetLabel(scene + " on " + renderer.Description());
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}

// The last level has the most enemies and buildings.
void BM_BusiestLevelFrame(benchmark::State& state) { RunLevel(state, "SC Level 6", {}); }
void BM_BusiestLevelFrameFlat(benchmark::State& state) { RunLevel(state, "SC Level 6", {true}); }
// The argument is the render scale in percent.
void BM_BusiestLevelFrameScaled(benchmark::State& state) {
  RunLevel(state, "SC Level 6", {false, static_cast<float>(state.range(0)) / 100.f});
}
BENCHMARK(BM_BusiestLevelFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(300);
BENCHMARK(BM_BusiestLevelFrameFlat)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(300);
BENCHMARK(BM_BusiestLevelFrameScaled)
    ->Arg(75)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(300);

}  // namespace
