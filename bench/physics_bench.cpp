// Physics and navigation costs at the sizes a level reaches: a step with the loose debris of a few
// blasts, sphere overlaps and rays among a level's colliders, and a navigation mesh build.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/navigation/NavigationSystem.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"

using namespace engine;

namespace {

// Without a Rigidbody the box is static. Callers use the returned object to add a body or set a
// layer.
GameObject& Box(Runtime& runtime, const Vector3& position, const Vector3& size) {
  GameObject& o = runtime.CreateGameObject("Box");
  o.transform().SetPosition(position);
  o.AddComponent<BoxCollider>().SetSize(size);
  return o;
}

// 500 debris pieces over a 20 x 20 yard, 50 trigger spheres among them.
struct DebrisYard {
  Runtime runtime;
  std::vector<Rigidbody*> debris;
  // The fixed seed gives the same sequence of sizes, places and spins on every run, which keeps
  // results comparable. Scatter goes on drawing from the same generator, so each scatter differs
  // from the one before.
  std::mt19937 rng{7};

  DebrisYard() {
    Box(runtime, {0, -0.5f, 0}, {60, 1, 60});
    std::uniform_real_distribution<float> xz(-10.f, 10.f), size(0.2f, 0.6f);
    for (int i = 0; i < 500; ++i) {
      // The position is only a placeholder, as the Scatter call that ends the constructor places
      // every piece.
      GameObject& piece = Box(runtime, {0, 0, 0}, {size(rng), size(rng), size(rng)});
      piece.SetLayer(10);
      debris.push_back(&piece.AddComponent<Rigidbody>());
    }
    for (int i = 0; i < 50; ++i) {
      GameObject& zone = runtime.CreateGameObject("Zone");
      zone.transform().SetPosition({xz(rng), 1.f, xz(rng)});
      auto& sphere = zone.AddComponent<SphereCollider>();
      sphere.SetRadius(1.5f);
      sphere.SetIsTrigger(true);
    }
    Scatter();
  }
  // Velocities are replaced along with positions, so nothing of the earlier motion carries over
  // into the next fall.
  void Scatter() {
    std::uniform_real_distribution<float> xz(-10.f, 10.f), height(0.5f, 6.f), spin(-5.f, 5.f);
    for (Rigidbody* rb : debris) {
      rb->transform().SetPosition({xz(rng), height(rng), xz(rng)});
      rb->SetVelocity({spin(rng), spin(rng), spin(rng)});
      rb->SetAngularVelocity({spin(rng), spin(rng), spin(rng)});
    }
  }
};

void BM_StepFallingDebris(benchmark::State& state) {
  DebrisYard yard;
  int steps = 0;
  for (auto _ : state) {
    // Every 60 steps, or 1.2 simulated seconds, the pieces are thrown up again so that the yard
    // does not settle into the resting case. The scattering itself is not timed.
    if (++steps % 60 == 0) {
      state.PauseTiming();
      yard.Scatter();
      state.ResumeTiming();
    }
    yard.runtime.physics().FixedStep(0.02f);
  }
  state.counters["bodies"] = static_cast<double>(yard.debris.size());
}
BENCHMARK(BM_StepFallingDebris)->Unit(benchmark::kMicrosecond);

void BM_StepRestingDebris(benchmark::State& state) {
  DebrisYard yard;
  // These 400 steps give the pieces 8 simulated seconds to come to rest before timing starts.
  for (int i = 0; i < 400; ++i) yard.runtime.physics().FixedStep(0.02f);
  int sleeping = 0;
  // Sleepers are counted before the timed loop, so the counter describes the state in which timing
  // begins.
  for (Rigidbody* rb : yard.debris) sleeping += rb->IsSleeping();
  for (auto _ : state) yard.runtime.physics().FixedStep(0.02f);
  state.counters["sleeping"] = sleeping;
}
BENCHMARK(BM_StepRestingDebris)->Unit(benchmark::kMicrosecond);

// 2,000 static colliders on a 90 x 90 grid, boxes and spheres on two layers.
struct ColliderField {
  Runtime runtime;
  std::mt19937 rng{11};
  ColliderField() {
    for (int i = 0; i < 2000; ++i) {
      // Columns and rows are 2 apart and run from -45 to 43. The grid has 45 x 45 = 2,025 cells,
      // so the last row is only partly filled: i = 1999 falls in column 19 of row 44, at x = -7, z
      // = 43.
      const Vector3 at((i % 45) * 2.f - 45.f, 0.f, (i / 45) * 2.f - 45.f);
      // Odd indices become boxes and even ones spheres. Of the boxes, i = 1, 5, 9 and so on go to
      // layer 8, which makes 500 colliders there; the ray benchmark looks at that layer alone.
      if (i % 2) {
        Box(runtime, at, {1, 1, 1}).SetLayer(i % 4 == 1 ? 8 : 0);
      } else {
        GameObject& o = runtime.CreateGameObject("Sphere");
        o.transform().SetPosition(at);
        o.AddComponent<SphereCollider>().SetRadius(0.5f);
      }
    }
    // The query benchmarks never step the runtime, so this is the one call between placing the
    // colliders and searching them.
    runtime.physics().SyncTransforms();
  }
};

void BM_OverlapSphere(benchmark::State& state) {
  ColliderField field;
  std::uniform_real_distribution<float> xz(-45.f, 45.f);
  ColliderList results;
  size_t found = 0;
  for (auto _ : state) {
    // The random centre is drawn inside the timed loop, so its small cost is part of each query's
    // time.
    field.runtime.physics().OverlapSphere({xz(field.rng), 0.f, xz(field.rng)}, 3.f, results);
    found += results.size();
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["colliders"] = 2000;
  state.counters["found/query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere);

void BM_Raycast(benchmark::State& state) {
  ColliderField field;
  std::uniform_real_distribution<float> xz(-45.f, 45.f), angle(0.f, 6.2831853f);
  int hits = 0;
  for (auto _ : state) {
    const float a = angle(field.rng);
    // The ray runs level at y = 0, the height of the collider centres, in a direction of unit
    // length. The mask 1u << 8 lets only layer 8 be hit, so spheres and the other boxes do not
    // stop it.
    const auto hit = field.runtime.physics().Raycast({xz(field.rng), 0.f, xz(field.rng)},
                                                     {std::cos(a), 0.f, std::sin(a)}, 50.f, 1u << 8);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast);

// A crowd of kinematic bodies inside one large trigger, all destroyed in one frame: each removal
// takes its pair with the trigger out of the trigger tracker (what a template that spawns itself
// every frame piles up).
void BM_DestroyCrowdInTrigger(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Holding the runtime by pointer lets it be destroyed at a chosen point, while the timer is
    // paused.
    auto runtime = std::make_unique<Runtime>();
    GameObject& zone = runtime->CreateGameObject("Zone");
    auto& sphere = zone.AddComponent<SphereCollider>();
    sphere.SetRadius(50.f);
    sphere.SetIsTrigger(true);
    std::vector<GameObject*> crowd;
    for (int i = 0; i < count; ++i) {
      // The 60 x 60 places are 0.8 apart and are reused after 3,600 boxes, so i = 3600 lands on i
      // = 0. With 8,000 bodies each place holds two or three. The furthest centre is about 34 from
      // the middle, inside the trigger's radius of 50.
      GameObject& o = Box(*runtime, {(i % 60) * 0.8f - 24.f, 0.f, (i / 60 % 60) * 0.8f - 24.f}, {0.5f, 0.5f, 0.5f});
      o.AddComponent<Rigidbody>().SetIsKinematic(true);
      crowd.push_back(&o);
    }
    // The trigger needs frames to register the bodies inside it; without them there would be no
    // pairs to take out.
    runtime->StepFrames(2);
    state.ResumeTiming();
    // The Destroy calls and one whole frame are timed together, so removal work put off until the
    // frame is counted as well.
    for (GameObject* o : crowd) runtime->Destroy(*o);
    runtime->Step();
    state.PauseTiming();
    runtime.reset();  // the teardown is not timed
    state.ResumeTiming();
  }
  state.counters["bodies"] = count;
}
BENCHMARK(BM_DestroyCrowdInTrigger)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_NavMeshBuild(benchmark::State& state) {
  Runtime runtime;
  std::mt19937 rng{5};
  std::uniform_real_distribution<float> xz(-25.f, 25.f), width(3.f, 6.f), height(4.f, 10.f);
  Box(runtime, {0, -0.5f, 0}, {60, 1, 60});
  for (int i = 0; i < 30; ++i) {
    const Vector3 size(width(rng), height(rng), width(rng));
    // Lifting each block by half its height stands it on the floor: one 8 high is centred at y =
    // 4. Centres reach 25 and half widths 3, so no block passes the floor's edge at 30.
    Box(runtime, {xz(rng), size.y * 0.5f, xz(rng)}, size);
  }
  Scene& scene = runtime.scenes().GetActiveScene();
  // Nothing in the scene changes between iterations, so every build starts from the same geometry.
  for (auto _ : state) benchmark::DoNotOptimize(runtime.navigation().Build(scene));
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

}  // namespace
