#pragma once

#include <vector>

#include "combat/HealthBarHandle.h"
#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "player/Item.h"

namespace engine {
class Animator;
class CharacterMover;
class Collider;
class HighlightEffect;
class SphereCollider;
}  // namespace engine

namespace game {

class AudioData;
class BackpackItem;
class Bomb;
class BombData;
class CircleLineRenderer;
class Enemy;
class PlayerInput;

// The soldier the user steers: its health, the bomb in its hand, the enemies its sensing trigger
// holds, the nearest valid one as target, and the throw cycle (attack tick → "Throw" trigger → the
// animation's OnThrow releases a bomb on a 45° arc → reload). Movement is the character mover's.
// At 0 health it plays its death, loses its body, stops its mover and fails the level.
class Player : public engine::Component {
  GRENADIER_OBJECT(Player, engine::Component)

 public:
  static const engine::Vector2 THROW_ANGULAR_VEL;  // (-10, 10) radians per second on each axis
  static constexpr float FIND_TARGET_TICK = 1.f;
  static constexpr float ATTACK_TICK = 0.5f;
  static constexpr float THROW_ANGLE = 45.f;
  static constexpr float TARGET_DISTANCE_MAX = 500.f;
  static constexpr float RELOAD_MIN = 0.5f;
  static constexpr float BASE_SPEED = 10.f;
  static constexpr float BASE_RANGE = 15.f;

  engine::Ref<BombData> startBomb;
  float maxHp = 100.f;
  float fov = 90.f;
  engine::Vector3 healthBarOffset{0.f, 0.f, 0.f};
  float healthBarWidth = 0.f;
  std::vector<engine::Ref<engine::GameObject>> backpackPosList;
  engine::Ref<engine::SphereCollider> detectArea;
  engine::Ref<CircleLineRenderer> detectAreaCircle;
  engine::Ref<engine::GameObject> movementRoot;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::GameObject> bombSlot;
  engine::Ref<engine::GameObject> itemCollectPos;
  engine::Ref<AudioData> audioThrow;
  engine::Ref<AudioData> audioFootstep;
  std::vector<engine::Ref<BackpackItem>> backpackItems;

  float HP() const { return hp; }
  // Clamped at 0, no upper bound. The first damage makes the health bar; reaching 0 fails the level once.
  void SetHP(float value);
  // maxHp × (1 + the Health skill), read from the store on each call.
  float CurrentMaxHP() const;
  BombData* GetBombData() const;
  // Replaces the carried bomb with a fresh one of this kind in the hand slot.
  void SetBombData(BombData* kind);
  Bomb* GetBomb() const;
  engine::Vector3 CenterPos() const;
  engine::HighlightEffect* Highlight();
  Enemy* Target() const;
  float ReloadTimer() const { return reloadTimer; }
  const std::vector<engine::Ref<Enemy>>& EnemyList() const { return enemyList; }

  void Throw();
  void OnThrow();
  bool CheckTarget(const Enemy* t) const;
  void DropBomb();
  void OnFootstep();
  void OnEnemyIn(engine::Collider& collider);
  void OnEnemyOut(engine::Collider& collider);

  void Collect(Item& item);
  void AddBackpackItem(Item& item);
  void RemoveBackpackItem(ItemType type);

  void Awake() override;
  void Start() override;
  void Update() override;

 protected:
  int animator_isMoving;

 private:
  void LayOutBackpack();
  // A thrown bomb of the kind at the pose, at full size, at the scene root (throw and drop alike).
  engine::GameObject& SpawnBomb(BombData& kind, const engine::Vector3& position, const engine::Quaternion& rotation);
  float DetectRadius() const;
  engine::Vector3 Facing() const;
  float InputLength() const;

  float hp = 0.f;
  engine::Ref<BombData> bombData;
  engine::Ref<Bomb> bomb;
  std::vector<engine::Ref<Enemy>> enemyList;
  engine::Ref<Enemy> target;
  engine::Ref<engine::HighlightEffect> highlight;
  HealthBarHandle uiHealthBar;
  engine::Ref<PlayerInput> playerInput;
  float reloadTimer = 0.f;
  float findTargetTimer = 0.f;
  float attackTimer = 0.f;
  engine::Ref<engine::CharacterMover> mover;

 public:
  Player();
};

}  // namespace game
