// The fight: 50 armed enemies in a ring firing at the soldier, who throws back, among 500 building
// fragments. Reports the cost of the game's own per-frame logic (soldier, enemies, weapons, shots,
// bombs, items, called directly) and of whole frames with physics, animators and the rest, and the
// heap allocations per steady frame of each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "combat/Bomb.h"
#include "combat/Enemy.h"
#include "combat/EnemyArea.h"
#include "combat/EnemyBullet.h"
#include "combat/EnemyWeapon.h"
#include "core/GameManager.h"
#include "destruction/BuildingFrag.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "player/Item.h"
#include "player/Player.h"
#include "player/PlayerInput.h"
#include "support/Allocations.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr int kEnemies = 50;
constexpr int kFragments = 500;
constexpr float kFrame = 1.f / 60.f;

// The shipped content with the combat test fixtures (soldier, enemy, yard) laid over it.
struct Fight {
  fs::path content;
  std::unique_ptr<Runtime> runtime;
  game::GameManager* gm = nullptr;
  game::Player* soldier = nullptr;

  Fight() {
    content = fs::temp_directory_path() / ("grenadier-combat-bench-" + std::to_string(std::rand()));
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(GRENADIER_CONTENT_DIR, content, options);
    fs::copy(fs::path(GRENADIER_CONTENT_DIR) / ".." / "tests" / "fixtures" / "combat", content, options);
    RuntimeOptions runtimeOptions;
    runtimeOptions.contentDir = content.string();
    runtime = std::make_unique<Runtime>(runtimeOptions);
    runtime->scenes().LoadScene("Yard");
    runtime->Step();
    gm = game::GameManager::instance.Get();
    soldier = gm->player.Get();
    // The test soldier's collect area spans the yard; a level's is a few units.
    soldier->transform().Find("Collect")->gameObject().GetComponent<SphereCollider>()->SetRadius(4.f);
    soldier->maxHp = 1e9f;
    soldier->SetHP(1e9f);

    GameObject* enemy = runtime->content().LoadResource("Test Enemy");
    for (int i = 0; i < kEnemies; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kEnemies;
      const float r = 9.f + static_cast<float>(i % 3);
      const Vector3 at{r * std::sin(a), 0.f, r * std::cos(a)};
      runtime->Instantiate(*enemy, at, math::LookRotation(-at), &gm->enemyArea->transform());
    }
    // Ten walls of 50 bricks outside the ring.
    const int building = runtime->physicsSettings().NameToLayer("Building");
    for (int i = 0; i < kFragments; ++i) {
      const int wall = i / 50, brick = i % 50;
      const float a = 6.2831853f * (static_cast<float>(wall) + 0.5f) / 10.f;
      const Vector3 base{18.f * std::sin(a), 0.f, 18.f * std::cos(a)};
      const Vector3 side{std::cos(a), 0.f, -std::sin(a)};
      GameObject& piece = runtime->CreateGameObject("Brick");
      piece.SetLayer(building);
      piece.transform().SetPosition(base + side * (static_cast<float>(brick % 10) * 0.5f - 2.5f) +
                                    Vector3(0.f, 0.25f + 0.5f * static_cast<float>(brick / 10), 0.f));
      piece.AddComponent<Rigidbody>().SetIsKinematic(true);
      piece.AddComponent<BoxCollider>().SetSize(Vector3(0.5f));
      piece.AddComponent<game::BuildingFrag>();
    }
    runtime->StepSeconds(3.f);  // enemies acquire the soldier and settle into their rhythm
  }
  ~Fight() {
    runtime.reset();
    std::error_code ec;
    fs::remove_all(content, ec);
  }

  // The game's per-frame fight logic, called directly in the engine's update order of kinds.
  template <class T>
  static void UpdateAll(const GameObject& root, std::vector<T*>& buffer) {
    buffer.clear();
    for (size_t i = 0; i < root.ChildCount(); ++i)
      if (T* c = root.Child(i).GetComponent<T>()) buffer.push_back(c);
    for (T* c : buffer) c->Update();
  }
};

void Report(benchmark::State& state, long long allocs, long long frames, long long quiet) {
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
  state.counters["frames_without_allocs"] = frames ? static_cast<double>(quiet) / static_cast<double>(frames) : 0.0;
}

// Whole frames: fixed steps with the physics world of 500 fragments, triggers and shots, the
// animators, the game logic and the spawns and removals of bullets, flares and explosions.
void BM_FightFrameWithPhysics(benchmark::State& state) {
  Fight fight;
  long long allocs = 0, frames = 0, quiet = 0;
  for (auto _ : state) {
    const long long before = bench::Allocations();
    fight.runtime->Step();
    const long long n = bench::Allocations() - before;
    allocs += n;
    quiet += n == 0;
    ++frames;
  }
  Report(state, allocs, frames, quiet);
  state.counters["living_enemies"] = static_cast<double>(fight.gm->AllEnemys().size());
}
BENCHMARK(BM_FightFrameWithPhysics)->Unit(benchmark::kMillisecond)->Iterations(600);

// The game logic alone: the Update of the soldier, the enemies and their weapons, once per frame of
// simulated time, without the engine's passes. Bullets spawned here live on in the next whole frame,
// which runs untimed between iterations.
void BM_FightGameLogicOnly(benchmark::State& state) {
  Fight fight;
  std::vector<game::Enemy*> enemies;
  std::vector<game::EnemyWeapon*> weapons;
  for (size_t i = 0; i < fight.gm->enemyArea->gameObject().ChildCount(); ++i) {
    GameObject& e = fight.gm->enemyArea->gameObject().Child(i);
    enemies.push_back(e.GetComponent<game::Enemy>());
    weapons.push_back(e.GetComponentInChildren<game::EnemyWeapon>());
  }
  auto* input = fight.soldier->GetComponent<game::PlayerInput>();
  long long allocs = 0, frames = 0, quiet = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fight.runtime->Step();
    fight.runtime->time().deltaTime = kFrame;
    state.ResumeTiming();
    const long long before = bench::Allocations();
    input->Update();
    fight.soldier->Update();
    for (game::Enemy* e : enemies) e->Update();
    for (game::EnemyWeapon* w : weapons) w->Update();
    const long long n = bench::Allocations() - before;
    allocs += n;
    quiet += n == 0;
    ++frames;
  }
  Report(state, allocs, frames, quiet);
}
BENCHMARK(BM_FightGameLogicOnly)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
