// One blast through a building of 2,000 fragments: the frame that breaks them all, then every frame
// while the pieces fall, rest and shrink away, until the debris container is empty. Reports the frame
// cost of that run (mean and worst) and the heap allocations per frame on the way.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/GameManager.h"
#include "destruction/Building.h"
#include "destruction/BuildingFrag.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "support/Allocations.h"

namespace {

using namespace engine;

constexpr int kWide = 20, kDeep = 10, kHigh = 10;  // 2,000 bricks
// At this edge length the building measures 10 wide, 5 deep and 5 high.
constexpr float kBrick = 0.5f;

struct Town {
  Runtime runtime;
  GameObject* debrisArea = nullptr;
  std::uint32_t buildingMask = 0;

  Town() {
    std::vector<ContentError> errors;
    // The layer names must be loaded before GetMask looks one up. The bricks are put on layer 11
    // by number, so that number has to stay the one named Building here, or Blast will not find
    // them.
    runtime.physicsSettings().Load({{"layers", {{"11", "Building"}, {"12", "Debris"}}}}, "physics.json", errors);
    buildingMask = runtime.physicsSettings().GetMask({"Building"});
    GameObject& ground = runtime.CreateGameObject("Ground");
    // The slab is 1 thick and centred at -0.5, so its top lies at y = 0, just under the lowest
    // bricks.
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({200, 1, 200});

    GameObject& game = runtime.CreateGameObject("Game");
    game.AddComponent<game::GameManager>();
    // The benchmark follows the debris through this object's child count alone: the run is over
    // when it reaches zero.
    debrisArea = &runtime.CreateGameObject("Debris Area");
    debrisArea->transform().SetParent(&game.transform());

    GameObject& house = runtime.CreateGameObject("House");
    house.AddComponent<game::Building>().fragHp = 50;
    for (int x = 0; x < kWide; ++x)
      for (int z = 0; z < kDeep; ++z)
        for (int y = 0; y < kHigh; ++y) {
          GameObject& brick = runtime.CreateGameObject("Brick");
          brick.SetLayer(11);
          brick.transform().SetParent(&house.transform());
          // Whole-number halves put x centres from -5 to 4.5 and z centres from -2.5 to 2, while
          // the extra 0.5 lifts the lowest y centre to 0.25. The furthest centre is about 6 from
          // the blast point, well inside its radius of 30.
          brick.transform().SetPosition({(x - kWide / 2) * kBrick, (y + 0.5f) * kBrick, (z - kDeep / 2) * kBrick});
          // The collider is 0.49 wide in a 0.5 cell, which leaves a gap of 0.01 so that
          // neighbouring bricks do not touch.
          brick.AddComponent<BoxCollider>().SetSize(Vector3(kBrick * 0.98f));
          // Kinematic bodies are not moved by gravity, so the house stands until it is blasted.
          brick.AddComponent<Rigidbody>().SetIsKinematic(true);
          brick.AddComponent<game::BuildingFrag>();
        }
    // Built in code, the house woke empty: count its fragments now that they are there.
    house.GetComponent<game::Building>()->OriginFragCount();
    // The first frames after construction run here, so that their work does not land in the
    // measured blast frame.
    runtime.StepFrames(2);
  }

  // What a bomb does to the fragments in its radius.
  int Blast(const Vector3& centre, float radius, int damage) {
    int broken = 0;
    for (const Ref<Collider>& collider : runtime.physics().OverlapSphere(centre, radius, buildingMask)) {
      // An empty reference and a collider without a BuildingFrag both end up as null and are
      // skipped below.
      auto* frag = collider ? collider->GetComponent<game::BuildingFrag>() : nullptr;
      // Fragments that are already broken are passed over, so none is broken or counted twice.
      if (!frag || frag->IsBroken()) continue;
      frag->hp -= damage;
      // Exactly zero counts as broken: 100 hp hit for 100 breaks, 101 hp survives with 1.
      if (frag->hp <= 0) {
        frag->Break();
        ++broken;
      }
    }
    return broken;
  }
};

void BM_BlastAndShrinkAway(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    state.PauseTiming();
    // A new town per iteration means every blast meets an intact building, and its construction
    // stays untimed.
    Town town;
    state.ResumeTiming();

    const long long before = bench::Allocations();
    const auto t0 = Clock::now();
    const int broken = town.Blast({0, 2.5f, 0}, 30.f, 100);
    // The blast figures cover both the Blast call and the frame after it, so work that Break
    // leaves to the frame is included.
    town.runtime.Step();
    const double blastMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const long long blastAllocs = bench::Allocations() - before;

    int frames = 0;
    double totalMs = 0.0, worstMs = 0.0;
    long long shrinkAllocs = 0, worstAllocs = 0, quietAllocs = 0;
    int quietFrames = 0;
    // The cap ends the run even if some pieces never go away; the "left" counter then shows how
    // many remain. The blast frame is not part of the totals gathered here.
    while (town.debrisArea->ChildCount() > 0 && frames < 2000) {
      const size_t pieces = town.debrisArea->ChildCount();
      const long long a = bench::Allocations();
      const auto t = Clock::now();
      town.runtime.Step();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
      const long long n = bench::Allocations() - a;
      totalMs += ms;
      worstMs = std::max(worstMs, ms);
      shrinkAllocs += n;
      worstAllocs = std::max(worstAllocs, n);
      // The count was taken before the step, so an unchanged count marks a frame that removed
      // nothing.
      if (town.debrisArea->ChildCount() == pieces) {
        quietAllocs += n;
        ++quietFrames;
      }
      ++frames;
    }
    state.counters["broken"] = broken;
    state.counters["blast_frame_ms"] = blastMs;
    state.counters["blast_frame_allocs"] = static_cast<double>(blastAllocs);
    state.counters["frames_until_gone"] = frames;
    state.counters["frame_ms_mean"] = frames ? totalMs / frames : 0.0;
    state.counters["frame_ms_worst"] = worstMs;
    state.counters["allocs_per_frame_mean"] = frames ? static_cast<double>(shrinkAllocs) / frames : 0.0;
    state.counters["allocs_per_frame_worst"] = static_cast<double>(worstAllocs);
    // Frames in which no piece was removed: what resting and shrinking cost on their own.
    state.counters["allocs_per_quiet_frame"] = quietFrames ? static_cast<double>(quietAllocs) / quietFrames : 0.0;
    state.counters["left"] = static_cast<double>(town.debrisArea->ChildCount());
  }
}
// The counters are assigned, not summed, so with more iterations they would show only the last
// run.
BENCHMARK(BM_BlastAndShrinkAway)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
