// The whole shipped campaign under the autopilot, headless, on one core: how many simulated seconds
// a wall-clock second (and a second of this thread's CPU time, which a busy machine does not skew)
// buys, what a frame costs in each level, peak memory, and heap allocations per steady-state frame
// (a level in play, away from its load). /0 builds every navigation mesh (the process's mesh cache
// emptied first), as a campaign on a machine with no cache does; /1 takes them from the cache.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <random>
#include <string>

#include "app/Campaign.h"
#include "core/GameManager.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "support/Allocations.h"

namespace {

namespace fs = std::filesystem;

// Frames after a load that still count as the load's (templates cloned, navigation built).
constexpr long long kSettleFrames = 120;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct LevelCost {
  double seconds = 0.0;
  long long frames = 0;
};

// Each level's frame cost, and the allocations of steady frames (a level past its first frames, still
// playing).
struct FrameCosts {
  std::map<std::string, LevelCost> levels;
  long long steadyFrames = 0, steadyAllocations = 0;
  std::string scene;
  long long sinceLoad = 0;
  bool loaded = false;  // a scene was loaded during the frame: a level started again keeps its name

  void Note(engine::Runtime& runtime, double seconds, long long allocated) {
    const std::string& now = runtime.scenes().GetActiveScene().Name();
    if (loaded || now != scene) {
      scene = now;
      sinceLoad = 0;
      loaded = false;
    }
    ++sinceLoad;
    LevelCost& cost = levels[scene];
    cost.seconds += seconds;
    ++cost.frames;
    const game::GameManager* manager = game::GameManager::instance.Get();
    if (sinceLoad > kSettleFrames && manager && !manager->IsStop()) {
      ++steadyFrames;
      steadyAllocations += allocated;
    }
  }
};

// One campaign from fresh progress in a data directory of its own; its wall and CPU time are added.
app::CampaignSummary PlayCampaign(const fs::path& data, FrameCosts& costs, double& wall, double& cpu) {
  engine::RuntimeOptions options;
  options.contentDir = GRENADIER_CONTENT_DIR;
  options.dataDir = data.string();
  engine::Runtime runtime(options);
  app::Campaign campaign(runtime, {std::nullopt, 1000000});
  runtime.scenes().AddSceneLoadedListener([&costs](engine::Scene&) { costs.loaded = true; });
  costs.scene.clear();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuSeconds();
  for (bool more = true; more;) {
    const long long before = bench::Allocations();
    const auto t0 = std::chrono::steady_clock::now();
    more = campaign.Advance();
    const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    costs.Note(runtime, dt, bench::Allocations() - before);
  }
  wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cpu += ThreadCpuSeconds() - cpuStart;
  return campaign.Finish();
}

void BM_Campaign(benchmark::State& state) {
  FrameCosts costs;
  long long frames = 0;
  double simulated = 0.0, wall = 0.0, cpu = 0.0;
  for (auto _ : state) {
    if (state.range(0) == 0) engine::NavMeshCache::ClearMemory();
    const fs::path data = fs::temp_directory_path() / ("grenadier-bench-" + std::to_string(std::random_device{}()));
    const app::CampaignSummary summary = PlayCampaign(data, costs, wall, cpu);
    if (summary.stop != app::CampaignStop::Campaign)
      state.SkipWithError((std::string("the campaign stopped by ") + app::StopName(summary.stop)).c_str());
    simulated += summary.seconds;
    frames += summary.frames;
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  state.counters["sim_s_per_wall_s"] = wall > 0.0 ? simulated / wall : 0.0;
  state.counters["sim_s_per_cpu_s"] = cpu > 0.0 ? simulated / cpu : 0.0;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  for (const auto& [scene, cost] : costs.levels)
    if (cost.frames > 0) state.counters[scene + " us/frame"] = 1e6 * cost.seconds / static_cast<double>(cost.frames);
  state.counters["allocs_per_steady_frame"] =
      costs.steadyFrames ? static_cast<double>(costs.steadyAllocations) / static_cast<double>(costs.steadyFrames) : 0.0;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Campaign)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
