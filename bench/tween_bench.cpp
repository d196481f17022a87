// Per-frame cost of running tweens: the library alone, and through tween components.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenPosition.h"

namespace {

constexpr int kTweens = 10000;
constexpr float kForever = 1e6f;  // no tween completes while measured

// The benchmarks call the tween system's Update without stepping the runtime, so the frame time is
// set by hand. Both deltas are filled because tweens may run on scaled or unscaled time.
void SetFrameTime(engine::Runtime& runtime) {
  runtime.time().deltaTime = 1.f / 60.f;
  runtime.time().unscaledDeltaTime = 1.f / 60.f;
}

// An inverted rate gives seconds per tween step: 1000 iterations are 10 million steps, so 0.5 s
// would show as 50 ns.
void ReportPerTween(benchmark::State& state) {
  state.counters["per_tween_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Float tweens owned by one object each, writing into plain memory.
void BM_TweenLibraryFloat(benchmark::State& state) {
  engine::Runtime runtime;
  // Sized once and not resized afterwards, because the tweens keep pointers to its elements.
  std::vector<float> values(kTweens, 0.f);
  for (int i = 0; i < kTweens; ++i) {
    engine::GameObject& owner = runtime.CreateGameObject("Owner");
    float* v = &values[i];
    // Every second tween ignores the time scale, so both kinds of delta are exercised.
    runtime.tweens()
        .To(owner, [v] { return *v; }, [v](float x) { *v = x; }, 1.f, kForever)
        .SetEase(engine::Ease::OutCubic)
        .SetIgnoreTimeScale(i % 2 == 0);
  }
  SetFrameTime(runtime);
  for (auto _ : state) {
    // Only the tween system runs here; no other part of a frame is timed.
    runtime.tweens().Update();
    benchmark::DoNotOptimize(values.data());
  }
  ReportPerTween(state);
}
BENCHMARK(BM_TweenLibraryFloat);

// TweenAlpha transitions fading canvas groups.
void BM_TweenAlphaComponents(benchmark::State& state) {
  engine::Runtime runtime;
  for (int i = 0; i < kTweens; ++i) {
    engine::GameObject& o = runtime.CreateGameObject("Fader");
    o.AddComponent<engine::CanvasGroup>();
    auto& fade = o.AddComponent<game::TweenAlpha>();
    // The duration is set before ForceOut starts the transition, so that it is still running in
    // every measured update.
    fade.timeOut = kForever;
    fade.ForceOut();
  }
  SetFrameTime(runtime);
  for (auto _ : state) runtime.tweens().Update();
  ReportPerTween(state);
}
BENCHMARK(BM_TweenAlphaComponents);

// TweenPosition transitions moving UI rectangles (3-float values, axis mask).
void BM_TweenPositionComponents(benchmark::State& state) {
  engine::Runtime runtime;
  for (int i = 0; i < kTweens; ++i) {
    engine::GameObject& o = runtime.CreateGameObject("Tip");
    o.AddComponent<engine::RectTransform>();
    auto& move = o.AddComponent<game::TweenPosition>();
    // The target and the duration have to be in place before ForceIn starts the move. Only y
    // differs from zero.
    move.valueIn = {0.f, 120.f, 0.f};
    move.timeIn = kForever;
    move.ForceIn();
  }
  SetFrameTime(runtime);
  for (auto _ : state) runtime.tweens().Update();
  ReportPerTween(state);
}
BENCHMARK(BM_TweenPositionComponents);

}  // namespace
