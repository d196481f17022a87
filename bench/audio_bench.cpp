// Sounds at a steady 1,000 plays per simulated second through AudioData.Play and the pooled units.
//
// BM_SteadyPlays: 60 simulated seconds per iteration, whole frames timed (plays, unit updates, the
// audio pass); the counters give the pool's size after 10, 30 and 60 s (it stops growing once the
// units in use at once are covered) and the frame cost per play.
// BM_Play: the cost of one AudioData.Play in that steady state, frames stepped untimed in between.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "audio/AudioData.h"
#include "audio/AudioManager.h"
#include "audio/AudioUnit.h"
#include "platform/content/Content.h"
#include "platform/runtime/Runtime.h"

namespace {

using engine::Runtime;

constexpr double kPlaysPerSecond = 1000.0;

// The shipped sound, or null with the benchmark marked as failed.
game::AudioData* Load(Runtime& runtime, const std::string& name, benchmark::State& state) {
  std::vector<engine::ContentError> errors;
  auto* sound = dynamic_cast<game::AudioData*>(runtime.content().LoadAsset(name, errors));
  if (!sound) state.SkipWithError(("no sound " + name).c_str());
  return sound;
}

const char* kSounds[] = {"audio/Footstep", "audio/Gunfire", "audio/Explosion"};

void BM_SteadyPlays(benchmark::State& state) {
  const std::string name = kSounds[state.range(0)];
  state.SetLabel(name);
  size_t units10 = 0, units30 = 0, units60 = 0;
  long long plays = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Runtime runtime(engine::RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR});
      game::AudioData* sound = Load(runtime, name, state);
      if (!sound) break;
      const double perFrame = kPlaysPerSecond * runtime.Options().frameDelta;
      double owed = 0.0;
      state.ResumeTiming();
      for (int frame = 1; frame <= 3600; ++frame) {
        for (owed += perFrame; owed >= 1.0; owed -= 1.0, ++plays)
          sound->Play(runtime.random().InsideUnitSphere() * 20.f);
        runtime.Step();
        const size_t units = game::AudioManager::Instance()->audioUnits.size();
        if (frame == 600) units10 = units;
        if (frame == 1800) units30 = units;
        if (frame == 3600) units60 = units;
      }
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["units_after_10s"] = static_cast<double>(units10);
  state.counters["units_after_30s"] = static_cast<double>(units30);
  state.counters["units_after_60s"] = static_cast<double>(units60);
  state.counters["frame_cost_per_play"] =
      benchmark::Counter(static_cast<double>(plays), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SteadyPlays)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Play(benchmark::State& state) {
  const std::string name = kSounds[state.range(0)];
  state.SetLabel(name);
  Runtime runtime(engine::RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR});
  game::AudioData* sound = Load(runtime, name, state);
  if (!sound) return;
  const double perFrame = kPlaysPerSecond * runtime.Options().frameDelta;
  double owed = 0.0;
  // One play; the frame is stepped (untimed) once a frame's share of plays has gone out.
  auto play = [&] {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sound->Play(runtime.random().InsideUnitSphere() * 20.f));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if ((owed += 1.0) >= perFrame) {
      owed -= perFrame;
      runtime.Step();
    }
    return seconds;
  };
  for (int i = 0; i < 5000; ++i) play();  // reach the steady pool first
  for (auto _ : state) state.SetIterationTime(play());
  state.counters["units"] = static_cast<double>(game::AudioManager::Instance()->audioUnits.size());
}
BENCHMARK(BM_Play)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace
