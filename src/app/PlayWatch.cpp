/*
 * Works out what happened in a level by comparing each frame's scene with what was remembered from
 * the frame before. Begin records the unbroken fragments and the living enemies and then makes a
 * first observation; Observe registers new objects, turns vanished ones into counts, and adds up
 * differences in health and dog tags. The steps hand results to each other through members:
 * living_ goes from the enemy step to the view step and to the next frame's bombs, and endedShots_
 * from the bomb step to the soldier step. Their order is therefore part of the logic.
 */
#include "app/PlayWatch.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "combat/Bomb.h"
#include "combat/Enemy.h"
#include "combat/EnemyArea.h"
#include "combat/EnemyBullet.h"
#include "core/CameraManager.h"
#include "core/GameManager.h"
#include "destruction/BuildingFrag.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "player/Item.h"
#include "player/Player.h"

namespace app {

namespace {

// Drops every entry whose object is gone, handing each to gone first; keeps the order of the rest.
template <class Entry, class IsGone, class Gone>
void SweepGone(std::vector<Entry>& entries, IsGone isGone, Gone gone) {
  // Compacts in place, with kept as the next slot to fill: for [a, gone, c], a stays, c moves into
  // slot 1 and slot 2 is erased. The callback runs before its slot can be overwritten, so it may
  // move the entry's contents out.
  auto kept = entries.begin();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (isGone(*it)) {
      gone(*it);
      continue;
    }
    if (kept != it) *kept = std::move(*it);  // a string moved onto itself would be emptied
    ++kept;
  }
  entries.erase(kept, entries.end());
}

}  // namespace

void PlayWatch::Begin() {
  // A fresh record that keeps the last attempt's storage for its burst distances.
  std::vector<float> distances = std::move(telemetry_.burstDistances);
  distances.clear();
  telemetry_ = {};
  telemetry_.burstDistances = std::move(distances);
  bombs_.clear();
  shots_.clear();
  endedShots_.clear();
  standing_.clear();
  enemies_.clear();
  living_.clear();
  // From 0, the Observe that ends this method takes in every root and item already present with a
  // positive id, not just later arrivals.
  rootWatermark_ = itemWatermark_ = 0;
  // A negative value means not read yet: the first reading of health or dog tags then sets a
  // baseline and is not counted as a loss or a gain.
  soldierHp_ = -1.f;
  dogTagAmount_ = -1;
  for (const engine::GameObject* root : runtime_.scenes().GetActiveScene().GetRootGameObjects())
    for (game::BuildingFrag* frag : root->GetComponentsInChildren<game::BuildingFrag>(true))
      if (!frag->IsBroken()) standing_.emplace_back(frag);
  // Only fragments unbroken at this moment enter the list, and nothing adds to it later, so the
  // broken count cannot pass this one.
  telemetry_.fragmentsPlaced = static_cast<int>(standing_.size());
  if (const game::GameManager* manager = game::GameManager::instance.Get()) {
    if (const game::EnemyArea* area = manager->enemyArea.Get()) {
      const engine::GameObject& container = area->gameObject();
      // Looks at direct children only. The list is filled here and afterwards only shrinks, so it
      // holds the enemies alive at the start.
      for (size_t i = 0; i < container.ChildCount(); ++i)
        if (game::Enemy* enemy = container.Child(i).GetComponent<game::Enemy>(); enemy && enemy->HP() > 0)
          enemies_.push_back({enemy, enemy->HP()});
    }
  }
  // Sets the health and dog tag baselines and fills living_, which the next frame's bursts are
  // measured against.
  Observe();
}

void PlayWatch::Observe() {
  // Bombs come before enemies, so a burst is measured to the enemies as they stood a frame
  // earlier, those it killed included. Bombs also come before the soldier, whose death is matched
  // with the shots that just ended, and enemies before the view, which asks whether any are left.
  WatchRoots();
  WatchBombs();
  WatchFragments();
  WatchEnemies();
  WatchItems();
  WatchSoldier();
  WatchView();
}

void PlayWatch::WatchRoots() {
  // Thrown bombs and enemy shots are new objects at the scene root.
  int newest = rootWatermark_;
  const engine::Scene& scene = runtime_.scenes().GetActiveScene();
  for (size_t i = 0; i < scene.RootCount(); ++i) {
    engine::GameObject* root = &scene.Root(i);
    // Compared with the old mark while newest collects the new one, so the order of the roots
    // doesn't matter: with a mark of 10, roots 14 and 12 are both taken and the mark becomes 14.
    if (root->GetInstanceID() <= rootWatermark_) continue;
    newest = std::max(newest, root->GetInstanceID());
    if (game::Bomb* bomb = root->GetComponent<game::Bomb>(); bomb && bomb->IsThrown()) {
      ++telemetry_.bombsThrown;
      bombs_.push_back({bomb, root->transform().Position(), {}});
    } else if (game::EnemyBullet* shot = root->GetComponent<game::EnemyBullet>()) {
      // The name is copied now because a death is put down to the shot only after its object has
      // gone.
      shots_.push_back({shot, root->transform().Position(), root->Name()});
    }
  }
  rootWatermark_ = newest;
}

void PlayWatch::WatchBombs() {
  // A thrown bomb leaves only by bursting; it burst where it was seen last, a frame ago at most.
  SweepGone(
      bombs_, [](const Tracked<game::Bomb>& b) { return !b.ref; },
      [this](const Tracked<game::Bomb>& b) {
        // Counted before the return below: a burst with no living enemy adds to the count but not
        // to the distances, and FarBursts relies on that difference.
        ++telemetry_.bombsBurst;
        if (living_.empty()) return;
        float nearest = std::numeric_limits<float>::max();
        for (const engine::Vector3& enemy : living_) nearest = std::min(nearest, engine::math::Distance(enemy, b.position));
        telemetry_.burstDistances.push_back(nearest);
      });
  // Runs after the sweep, when every remaining reference was just found alive and can be followed.
  for (Tracked<game::Bomb>& b : bombs_) b.position = b.ref->transform().Position();

  // Emptied every frame, so that a death is never matched with a shot that ended earlier.
  endedShots_.clear();
  SweepGone(
      shots_, [](const Tracked<game::EnemyBullet>& s) { return !s.ref; },
      [this](Tracked<game::EnemyBullet>& s) { endedShots_.push_back(std::move(s)); });
  for (Tracked<game::EnemyBullet>& s : shots_) s.position = s.ref->transform().Position();
}

// A fragment counts as soon as it is either flagged broken or gone, whichever is seen first;
// leaving the list then keeps it from counting twice.
void PlayWatch::WatchFragments() {
  // A broken fragment loses its component at the end of the frame that broke it.
  SweepGone(
      standing_, [](const engine::Ref<game::BuildingFrag>& f) { return !f || f->IsBroken(); },
      [this](const engine::Ref<game::BuildingFrag>&) { ++telemetry_.fragmentsBroken; });
}

void PlayWatch::WatchEnemies() {
  living_.clear();
  for (EnemyHealth& e : enemies_) {
    // A vanished enemy counts as 0 health, so what it had left is added as damage. The floor keeps
    // overkill out: from 5 to -7 adds 5, not 12.
    const int hp = e.ref ? std::max(e.ref->HP(), 0) : 0;
    telemetry_.damageDealt += static_cast<float>(e.hp - hp);
    e.hp = hp;
    if (hp > 0) living_.push_back(e.ref->transform().Position());
  }
  enemies_.erase(std::remove_if(enemies_.begin(), enemies_.end(), [](const EnemyHealth& e) { return e.hp <= 0; }),
                 enemies_.end());
}

void PlayWatch::WatchItems() {
  game::GameManager* manager = game::GameManager::instance.Get();
  if (!manager) return;
  if (const engine::GameObject* area = manager->itemArea.Get()) {
    int newest = itemWatermark_;
    for (size_t i = 0; i < area->ChildCount(); ++i) {
      const engine::GameObject& child = area->Child(i);
      if (child.GetInstanceID() <= itemWatermark_) continue;
      newest = std::max(newest, child.GetInstanceID());
      if (const game::Item* item = child.GetComponent<game::Item>()) telemetry_.dogTagsDropped += item->amount;
    }
    itemWatermark_ = newest;
  }
  const int amount = manager->DogTagAmount();
  // Only rises are credited, while every reading moves the baseline. Readings of 40, 52, 12 and 20
  // credit 12 and then 8, so spending takes nothing away.
  if (dogTagAmount_ >= 0 && amount > dogTagAmount_) telemetry_.dogTagsCredited += amount - dogTagAmount_;
  dogTagAmount_ = amount;
}

void PlayWatch::WatchSoldier() {
  const game::GameManager* manager = game::GameManager::instance.Get();
  const game::Player* soldier = manager ? manager->player.Get() : nullptr;
  if (!soldier) return;
  const float hp = soldier->HP();
  // True only in a frame where health fell. From 20 to 0 adds 20 and one death; the next frame
  // compares 0 with 0 and adds nothing.
  if (soldierHp_ > hp) {
    telemetry_.damageTaken += soldierHp_ - hp;
    if (hp <= 0.f) {
      const std::string shot = ShotThatEnded(soldier->transform().Position());
      ++telemetry_.deaths[shot.empty() ? "unknown" : shot];
    }
  }
  soldierHp_ = hp;
}

std::string PlayWatch::ShotThatEnded(const engine::Vector3& soldier) const {
  const Tracked<game::EnemyBullet>* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  // Distances use the last position seen before the shot vanished. On a tie the earlier entry
  // stays, as the comparison is strict.
  for (const Tracked<game::EnemyBullet>& s : endedShots_)
    if (const float d = engine::math::Distance(s.position, soldier); d < best) {
      best = d;
      nearest = &s;
    }
  return nearest ? nearest->name : std::string();
}

void PlayWatch::WatchView() {
  const game::GameManager* manager = game::GameManager::instance.Get();
  const game::CameraManager* camera = game::CameraManager::instance.Get();
  // Time counts only while the game is running and an enemy is left; otherwise an empty screen
  // would add to the figure after the last one fell.
  if (!manager || !camera || manager->IsStop() || living_.empty()) return;
  if (!camera->HasEnemyInCamera()) telemetry_.secondsUnseen += runtime_.time().deltaTime;
}

}  // namespace app
