#pragma once

// Counts a level attempt's telemetry by looking at the scene after each frame, as a spectator
// would, so the game needs no hooks for it. What it cannot see happen it infers from what is gone:
// a thrown bomb that vanished burst where it was last seen; a fragment that vanished broke; a shot
// that vanished in the frame the soldier lost health is what hit it. Everything is held by Ref and
// checked again every frame; the per-frame work walks only the scene's roots, the enemies, the
// dropped items and the fragments still standing.

#include <string>
#include <vector>

#include "app/PlayTelemetry.h"
#include "platform/math/Math.h"
#include "platform/object/Ref.h"

namespace engine {
class Runtime;
}

namespace game {
class Bomb;
class BuildingFrag;
class Enemy;
class EnemyBullet;
class Item;
}  // namespace game

namespace app {

class PlayWatch {
 public:
  explicit PlayWatch(engine::Runtime& runtime) : runtime_(runtime) {}
  PlayWatch(const PlayWatch&) = delete;

  // At the first frame of a level scene: forgets the last one and takes stock of what is placed.
  void Begin();
  // After each later frame of the same scene.
  void Observe();
  const PlayTelemetry& Telemetry() const { return telemetry_; }

 private:
  template <class T>
  struct Tracked {
    engine::Ref<T> ref;
    engine::Vector3 position{0.f};
    std::string name;
  };
  struct EnemyHealth {
    engine::Ref<game::Enemy> ref;
    int hp = 0;
  };

  void WatchRoots();
  void WatchBombs();
  void WatchFragments();
  void WatchEnemies();
  void WatchItems();
  void WatchSoldier();
  void WatchView();
  // The name of the shot that ended this frame nearest to the soldier; empty when none did.
  std::string ShotThatEnded(const engine::Vector3& soldier) const;

  engine::Runtime& runtime_;
  PlayTelemetry telemetry_;
  int rootWatermark_ = 0;  // instance ids only grow: roots above it are new
  int itemWatermark_ = 0;
  std::vector<Tracked<game::Bomb>> bombs_;
  std::vector<Tracked<game::EnemyBullet>> shots_;
  std::vector<Tracked<game::EnemyBullet>> endedShots_;  // this frame's
  std::vector<engine::Ref<game::BuildingFrag>> standing_;
  std::vector<EnemyHealth> enemies_;
  std::vector<engine::Vector3> living_;  // where the living enemies stood after the last frame
  float soldierHp_ = -1.f;
  int dogTagAmount_ = -1;
};

}  // namespace app
