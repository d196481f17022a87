// Frame cost of the object model: component updates and template clones.
#include <benchmark/benchmark.h>

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace {

class Idle : public engine::Component {
  GRENADIER_OBJECT(Idle, engine::Component)
 public:
  void Update() override { benchmark::DoNotOptimize(this); }
  float speed = 1.f;
  engine::Ref<Idle> peer;
};

// Holds data only, like most components of a level (colliders, renderers, markers).
class Inert : public engine::Component {
  GRENADIER_OBJECT(Inert, engine::Component)
 public:
  float weight = 1.f;
};

}  // namespace

GRENADIER_REFLECT(Idle) { type.Field("speed", &Idle::speed).Field("peer", &Idle::peer); }
GRENADIER_REFLECT(Inert) { type.Field("weight", &Inert::weight); }

static void BM_FrameOf1000Updates(benchmark::State& state) {
  engine::Runtime runtime;
  for (int i = 0; i < 1000; ++i) runtime.CreateGameObject("Idle").AddComponent<Idle>();
  runtime.Step();
  for (auto _ : state) runtime.Step();
  state.counters["ns_per_component_update"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf1000Updates)->Unit(benchmark::kMicrosecond);

// The level's shape: thousands of components that override no per-frame hook, a few that update.
static void BM_FrameOf17000ComponentsOf200Updating(benchmark::State& state) {
  engine::Runtime runtime;
  for (int i = 0; i < 200; ++i) runtime.CreateGameObject("Idle").AddComponent<Idle>();
  for (int i = 0; i < 5600; ++i) {
    engine::GameObject& o = runtime.CreateGameObject("Fragment");
    for (int k = 0; k < 3; ++k) o.AddComponent<Inert>();
  }
  runtime.Step();
  for (auto _ : state) runtime.Step();
}
BENCHMARK(BM_FrameOf17000ComponentsOf200Updating)->Unit(benchmark::kMicrosecond);

static void BM_Clone1000TemplatesPerFrame(benchmark::State& state) {
  engine::Runtime runtime;
  // A three-object template with a reference inside the tree, as bullets and effects have.
  engine::GameObject& original = runtime.CreateGameObject("Template");
  engine::GameObject& child = runtime.CreateGameObject("Child");
  engine::GameObject& grandchild = runtime.CreateGameObject("Grandchild");
  child.transform().SetParent(&original.transform());
  grandchild.transform().SetParent(&child.transform());
  original.AddComponent<Idle>().peer = engine::Ref<Idle>(grandchild.AddComponent<Idle>());
  original.SetActive(false);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) runtime.Destroy(runtime.Instantiate(original));
    runtime.Step();
  }
  state.counters["clones_per_second"] =
      benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Clone1000TemplatesPerFrame)->Unit(benchmark::kMillisecond);
