// Per-frame cost of the animators: shipped soldier clips on full rigs, steady and cross-fading.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace {

constexpr int kCharacters = 200;

engine::RuntimeOptions Options() {
  engine::RuntimeOptions options;
  options.contentDir = GRENADIER_CONTENT_DIR;
  return options;
}

// Each bone is placed by an offset from its parent, so heights add up down the chain: Head ends 1
// + 0.1 + 0.7 = 1.8 above the root. Soldiers puts the Animator on the returned root.
engine::GameObject& Rig(engine::Runtime& runtime) {
  engine::GameObject& root = runtime.CreateGameObject("Model");
  auto bone = [&](engine::GameObject& parent, const char* name, engine::Vector3 at) -> engine::GameObject& {
    engine::GameObject& b = runtime.CreateGameObject(name);
    b.transform().SetParent(&parent.transform(), false);
    b.transform().SetLocalPosition(at);
    return b;
  };
  engine::GameObject& hips = bone(root, "Hips", {0.f, 1.f, 0.f});
  engine::GameObject& spine = bone(hips, "Spine", {0.f, 0.1f, 0.f});
  bone(spine, "Head", {0.f, 0.7f, 0.f});
  bone(spine, "Arm.L", {-0.3f, 0.55f, 0.f});
  bone(spine, "Arm.R", {0.3f, 0.55f, 0.f});
  bone(hips, "Leg.L", {-0.15f, 0.f, 0.f});
  bone(hips, "Leg.R", {0.15f, 0.f, 0.f});
  return root;
}

// The pointers are borrowed from components in the runtime's objects, so they must not be used
// once the runtime is gone.
std::vector<engine::Animator*> Soldiers(engine::Runtime& runtime) {
  std::vector<engine::ContentError> errors;
  auto* controller =
      dynamic_cast<engine::AnimatorController*>(runtime.content().LoadAsset("animation/Soldier", errors));
  std::vector<engine::Animator*> animators;
  for (int i = 0; i < kCharacters; ++i) {
    engine::Animator& a = Rig(runtime).AddComponent<engine::Animator>();
    a.SetController(controller);
    a.SetBool("IsMoving", true);
    animators.push_back(&a);
  }
  // This step has to follow the SetBool calls, so that the timed loops start from characters
  // already running.
  runtime.animation().Update(0.5f);  // into Run
  return animators;
}

void Report(benchmark::State& state) {
  // The inverted rate is time divided by animator steps: 1,000 iterations in 0.1 s make 200,000
  // steps, shown as 0.5 us each.
  state.counters["per_animator_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCharacters,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every character running: seven channels sampled and written per rig, events on the footfalls.
void BM_AnimatorsRunning(benchmark::State& state) {
  engine::Runtime runtime(Options());
  Soldiers(runtime);
  // Only the animation system is updated, not the whole runtime, which keeps physics and game
  // logic out of the figure.
  for (auto _ : state) runtime.animation().Update(1.f / 60.f);
  Report(state);
}
BENCHMARK(BM_AnimatorsRunning);

// Every character in a run/idle cross-fade: two clips sampled and blended per rig.
void BM_AnimatorsCrossFading(benchmark::State& state) {
  engine::Runtime runtime(Options());
  std::vector<engine::Animator*> animators = Soldiers(runtime);
  bool moving = true;
  int frame = 0;
  for (auto _ : state) {
    // The counter is raised before the test, so the first five frames are still plain running and
    // frame 6 starts the first fade. The SetBool calls are timed too, one round of 200 in every
    // six frames.
    if (++frame % 6 == 0) {  // a fresh 0.1 s fade every 6 frames keeps them blending
      moving = !moving;
      for (engine::Animator* a : animators) a->SetBool("IsMoving", moving);
    }
    runtime.animation().Update(1.f / 60.f);
  }
  Report(state);
}
BENCHMARK(BM_AnimatorsCrossFading);

}  // namespace
