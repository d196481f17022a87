#pragma once

#include <vector>

#include "combat/HealthBarHandle.h"
#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/physics/ColliderList.h"
#include "platform/object/Transform.h"

namespace engine {
class Animator;
class Renderer;
class NavMeshAgent;
class Collider;
}  // namespace engine

namespace game {

class AudioData;
class EnemyRaycaster;
class EnemyWeapon;
class Player;

// An enemy soldier under the level's EnemyArea. It stands where the level puts it; while the soldier
// is inside its detection trigger it checks its sight about every 0.1 s, turns towards a soldier it
// sees, and after its reaction time fires bursts. At 0 health it falls as a ragdoll, drops dog tags
// and announces that the enemy count changed. A dead enemy stays where it fell. So that a seed changes
// a run from its first level, each enemy starts a random step from where the level put it and draws
// its reaction time around the authored one, both from the engine's seeded random source.
class Enemy : public engine::Component {
  GRENADIER_OBJECT(Enemy, engine::Component)

 public:
  static constexpr float DEAD_SINK_TIME = 3.f;
  static constexpr float DEAD_SINK_SPEED = 0.2f;
  static const engine::Vector2 ITEM_DROP_SPEED;  // (8, 15)
  static constexpr float CHECK_SIGHT_TICK = 0.1f;

  int maxHp = 100;
  float fireOffset = 0.1f;
  int itemAmount = 0;
  int itemCount = 0;
  float reactTime = 0.5f;
  float placementJitter = 0.5f;    // radius on the ground of the random start offset
  float reactTimeSpread = 0.3f;    // reactTime is drawn from reactTime * [1 - spread, 1 + spread]
  float ceaseTime = 1.f;
  float fireInterval = 0.1f;
  float reloadInterval = 1.f;
  int bulletPerClip = 3;
  engine::Vector3 aimRotOffset{0.f, 0.f, 0.f};
  engine::Vector3 healthBarOffset{0.f, 0.f, 0.f};
  float healthBarWidth = 0.f;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Renderer> renderer;
  engine::Ref<engine::Transform> movementRoot;
  engine::Ref<engine::Transform> weaponSlot;
  engine::Ref<EnemyRaycaster> raycaster;
  engine::Ref<AudioData> audioDie;

  int HP() const { return hp; }
  // Clamps at 0; damage shows the health bar and plays the hit marker; reaching 0 runs the death
  // sequence once and emits "enemy_count_changed" after the enemy has left the living count.
  void SetHP(int value);

  // The first EnemyWeapon on weaponSlot or its active children; looked up again while none is found.
  EnemyWeapon* Weapon();
  engine::NavMeshAgent* Agent();
  engine::Collider* Collider();
  bool IsAiming() const { return isAiming; }
  void SetIsAiming(bool value);
  Player* Target() const;
  // A new player starts aiming; none stops it and restarts the reaction delay.
  void SetTarget(Player* value);
  // Position plus the capsule's authored centre, unrotated and unscaled.
  engine::Vector3 CenterPos() const;
  // Towards the target's centre with a random spread of fireOffset; forward without a living target.
  engine::Vector3 FireDir();
  void Fire();
  void DropItem();

  // Bound to the detection trigger's relay.
  void OnPlayerIn(engine::Collider& collider);
  void OnPlayerOut(engine::Collider& collider);

  bool PlayerInRange() const { return playerInRange; }
  int CurBulletCount() const { return curBulletCount; }
  float ReactTimer() const { return reactTimer; }
  float CeaseTimer() const { return ceaseTimer; }

  void Start() override;
  void Update() override;
  void OnAnimatorMove() override;

 private:
  void Die();
  void Vary();
  bool ClearOfBuildings(const engine::Vector3& spot) const;
  void Engage(float dt);

  int hp = 0;
  mutable engine::ColliderList near_;  // ClearOfBuildings' query, kept for its storage
  engine::Ref<EnemyWeapon> weapon;
  bool isAiming = false;
  engine::Ref<Player> target;
  engine::Ref<engine::NavMeshAgent> agent;
  engine::Ref<engine::Collider> collider;
  HealthBarHandle uiHealthBar;
  bool playerInRange = false;
  [[maybe_unused]] float deadTimer = 0.f;  // read by nothing: dead enemies stay where they fell
  engine::Quaternion targetRot = engine::math::Identity;
  float reactTimer = 0.f;
  float ceaseTimer = 0.f;
  float fireTimer = 0.f;
  float reloadTimer = 0.f;
  float checkSightTimer = 0.f;
  int curBulletCount = 0;
};

}  // namespace game
