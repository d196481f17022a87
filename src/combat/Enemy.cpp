/*
 * Runs an enemy from its varied start to its death. While it lives, Update checks sight at
 * intervals, turns towards the target and lets Engage react, fire and reload; SetTarget links
 * sight to the aiming pose and the reaction delay. Health changes go through SetHP, which updates
 * the bar and collider and calls Die on reaching 0. Die hands the body to the ragdoll, drops items
 * and announces the new count. Spawning and sounds can run other code, so longer methods hold Refs
 * to themselves and check them between steps.
 */
#include "combat/Enemy.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioCategory.h"
#include "audio/AudioData.h"
#include "audio/AudioManager.h"
#include "combat/DamageUtils.h"
#include "combat/EnemyRaycaster.h"
#include "combat/EnemyWeapon.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/VectorUtils.h"
#include "fx/FXRagdoll.h"
#include "platform/animation/Animator.h"
#include "platform/effects/HighlightEffect.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/EventBus.h"
#include "player/ColliderTriggerEventReceiver.h"
#include "player/Item.h"
#include "player/Player.h"
#include "tween/TweenMPB.h"

namespace game {

GRENADIER_REFLECT(Enemy) {
  type.Field("maxHp", &Enemy::maxHp)
      .Field("fireOffset", &Enemy::fireOffset)
      .Field("itemAmount", &Enemy::itemAmount)
      .Field("itemCount", &Enemy::itemCount)
      .Field("reactTime", &Enemy::reactTime)
      .Field("placementJitter", &Enemy::placementJitter)
      .Field("reactTimeSpread", &Enemy::reactTimeSpread)
      .Field("ceaseTime", &Enemy::ceaseTime)
      .Field("fireInterval", &Enemy::fireInterval)
      .Field("reloadInterval", &Enemy::reloadInterval)
      .Field("bulletPerClip", &Enemy::bulletPerClip)
      .Field("aimRotOffset", &Enemy::aimRotOffset)
      .Field("healthBarOffset", &Enemy::healthBarOffset)
      .Field("healthBarWidth", &Enemy::healthBarWidth)
      .Field("animator", &Enemy::animator)
      .Field("renderer", &Enemy::renderer)
      .Field("movementRoot", &Enemy::movementRoot)
      .Field("weaponSlot", &Enemy::weaponSlot)
      .Field("raycaster", &Enemy::raycaster)
      .Field("audioDie", &Enemy::audioDie)
      .Operation("Fire", &Enemy::Fire)
      .Operation("DropItem", &Enemy::DropItem);
}

namespace {
// The comma expression runs both registrations while statics are initialised; the final true
// merely gives the constant its value.
const bool kTriggerHandlers =
    (ColliderTriggerEventReceiver::TriggerEvent::Register<Enemy>("OnPlayerIn", &Enemy::OnPlayerIn),
     ColliderTriggerEventReceiver::TriggerEvent::Register<Enemy>("OnPlayerOut", &Enemy::OnPlayerOut), true);
}  // namespace

const engine::Vector2 Enemy::ITEM_DROP_SPEED{8.f, 15.f};

void Enemy::Start() {
  Vary();
  SetHP(maxHp);
  if (engine::Animator* a = animator.Get()) {
    a->SetFloat("Cycle Offset", runtime().random().Value());
    if (!Weapon()) a->SetBool("HasWeapon", false);
  }
}

// Meant to run once per enemy: it scales reactTime in place, so a second call would vary the
// already varied value.
void Enemy::Vary() {
  engine::Random& random = runtime().random();
  if (placementJitter > 0.f) {
    // The flat draw maps its y to world z, so the enemy moves along the ground and keeps its
    // height.
    const engine::Vector2 step = random.InsideUnitCircle() * placementJitter;
    const engine::Vector3 spot = transform().Position() + engine::Vector3(step.x, 0.f, step.y);
    // A blocked step is dropped without another try, leaving the enemy where it was placed.
    if (ClearOfBuildings(spot)) transform().SetPosition(spot);
  }
  const float spread = std::clamp(reactTimeSpread, 0.f, 1.f);
  // A spread of 0.25 turns a reactTime of 2 into something from 1.5 to 2.5. The clamp to 1 keeps
  // the factor from going negative.
  if (spread > 0.f) reactTime *= random.Range(1.f - spread, 1.f + spread);
}

bool Enemy::ClearOfBuildings(const engine::Vector3& spot) const {
  // A bomb that drops into a gap narrower than itself between an enemy and a wall is thrown out of
  // it by the contact solver, far from both; so a step never takes an enemy that close to a building
  // (an enemy inside a hut keeps its spot).
  constexpr float kClearance = 0.6f;  // a bomb's diameter and a margin
  const auto* capsule = GetComponent<engine::CapsuleCollider>();
  // Without a capsule, a centre 1 above the spot and a radius of 0.5 stand in for the body.
  const engine::Vector3 center = spot + (capsule ? capsule->Center() : engine::Vector3(0.f, 1.f, 0.f));
  // A capsule radius of 0.4 makes the tested sphere 1.0 wide from its centre.
  const float radius = (capsule ? capsule->Radius() : 0.5f) + kClearance;
  runtime().physics().OverlapSphere(center, radius, near_);
  return std::none_of(near_.begin(), near_.end(), [](const engine::Ref<engine::Collider>& c) {
    return c && DamageUtils::IsBuildingFragment(c->gameObject());
  });
}

void Enemy::SetHP(int value) {
  value = std::max(value, 0);
  // With the floor at 0 this also stops a second death: a hit on a dead enemy gives a negative
  // value, becomes 0 and equals hp. At 30 health, 45 damage stores 0, not -15.
  if (value == hp) return;
  if (value < hp) {
    // The bar is created at the first loss of health, so an unhurt enemy has none.
    if (!uiHealthBar.Exists()) uiHealthBar.Create(transform(), healthBarOffset, healthBarWidth);
    if (AudioManager* audio = AudioManager::Instance())
      if (AudioCategory* category = audio->category.Get())
        if (AudioData* marker = category->hitMarker.Get()) marker->Play();
  }
  hp = value;
  // A dead enemy's own collider is switched off so that it no longer takes part in collisions.
  if (engine::Collider* own = Collider()) own->SetEnabled(hp > 0);
  // Both sides are cast to float, since integer division would give 0 for every value below maxHp.
  if (uiHealthBar.Exists()) uiHealthBar.Show(static_cast<float>(hp) / static_cast<float>(maxHp));
  if (hp > 0) return;
  Die();
}

// Reached from SetHP after hp has become 0, so code called from here already sees a dead enemy.
void Enemy::Die() {
  engine::Ref<Enemy> self(this);
  if (FXRagdoll* ragdoll = GetComponent<FXRagdoll>()) ragdoll->SetEnableRagdoll(true);
  if (!self) return;
  if (EnemyWeapon* gun = Weapon())
    if (auto* body = gun->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(false);
  if (auto* highlight = GetComponent<engine::HighlightEffect>()) highlight->SetEnabled(false);
  if (engine::Renderer* body = renderer.Get())
    if (auto* fade = body->GetComponent<TweenMPB>()) fade->ForceOut();
  if (!self) return;
  uiHealthBar.Hide();
  if (AudioManager* audio = AudioManager::Instance())
    if (AudioCategory* category = audio->category.Get())
      if (AudioData* marker = category->killMarker.Get()) marker->Play();
  if (AudioData* die = audioDie.Get()) die->Play(transform().Position());
  if (!self) return;
  DropItem();
  // Sent last, when health and drops are settled, so that listeners counting enemies see the final
  // state.
  runtime().events().Emit(Events::ENEMY_COUNT_CHANGED);
}

// The cached gun is reused while it exists; once the ref is empty, each call searches the slot
// again. Null means unarmed, and callers must allow for it.
EnemyWeapon* Enemy::Weapon() {
  if (EnemyWeapon* cached = weapon.Get()) return cached;
  engine::Transform* slot = weaponSlot.Get();
  weapon = slot ? slot->gameObject().GetComponentInChildren<EnemyWeapon>(false) : nullptr;
  return weapon.Get();
}

engine::NavMeshAgent* Enemy::Agent() {
  if (!agent) agent = GetComponent<engine::NavMeshAgent>();
  return agent.Get();
}

engine::Collider* Enemy::Collider() {
  if (!collider) collider = GetComponent<engine::Collider>();
  return collider.Get();
}

void Enemy::SetIsAiming(bool value) {
  if (value == isAiming) return;
  isAiming = value;
  if (engine::Animator* a = animator.Get()) a->SetBool("IsAiming", value);
}

Player* Enemy::Target() const {
  return target.Get();
}

void Enemy::SetTarget(Player* value) {
  // Sight checks pass the same player repeatedly; returning here keeps the reaction timer running
  // instead of disturbing it.
  if (value == target.Get()) return;
  target = value;
  if (value) {
    SetIsAiming(true);
  } else {
    SetIsAiming(false);
    // Losing the target costs the enemy its readiness: at the next sighting it waits the full
    // reactTime again.
    reactTimer = 0.f;
  }
}

engine::Vector3 Enemy::CenterPos() const {
  engine::Vector3 center = transform().Position();
  if (const auto* capsule = GetComponent<engine::CapsuleCollider>()) center += capsule->Center();
  return center;
}

engine::Vector3 Enemy::FireDir() {
  const Player* aim = target.Get();
  if (!aim || aim->HP() <= 0.f) return transform().Forward();
  const EnemyWeapon* gun = Weapon();
  const engine::Vector3 from = gun && gun->muzzle ? gun->muzzle->Position() : transform().Position();
  return (aim->CenterPos() + runtime().random().InsideUnitSphere() * fireOffset) - from;
}

void Enemy::Fire() {
  if (engine::Animator* a = animator.Get()) a->SetTrigger("Fire");
  EnemyWeapon* gun = Weapon();
  if (!gun) return;
  engine::Ref<Enemy> self(this);
  engine::Ref<EnemyWeapon> gunRef(gun);
  // Position and rotation are read before the bullet is spawned, so the flare can use them
  // whatever the spawning changes.
  const engine::Vector3 muzzlePos = gun->muzzle ? gun->muzzle->Position() : transform().Position();
  const engine::Quaternion muzzleRot = gun->muzzle ? gun->muzzle->Rotation() : transform().Rotation();
  if (engine::GameObject* bullet = gun->bulletPrefab.Get())
    runtime().Instantiate(*bullet, muzzlePos, engine::math::LookRotation(FireDir()));
  if (!gunRef) return;
  if (engine::GameObject* flare = gunRef->muzzleFlarePrefab.Get()) runtime().Instantiate(*flare, muzzlePos, muzzleRot);
  if (!self || !gunRef) return;
  const engine::Vector3 at = transform().Position();
  if (AudioData* fire = gunRef->audioFire.Get()) fire->Play(at);
  if (AudioData* bass = gunRef->audioFireBass.Get()) bass->Play(at);
  if (!self) return;
  --curBulletCount;
  // Marks the gun empty after the last bullet; Engage sees the same count and goes over to
  // reloading.
  if (curBulletCount <= 0 && gunRef) gunRef->SetLoaded(false);
}

void Enemy::DropItem() {
  // Also protects the division below from a count of 0.
  if (itemCount <= 0) return;
  engine::GameObject* prefab = DataManager::PrefabCategory().itemDogTag.Get();
  if (!prefab) return;
  GameManager* manager = GameManager::instance.Get();
  // Rounding up means the total can exceed itemAmount: 10 over 3 drops gives 4 each, 12 in all.
  const int amount = static_cast<int>(std::ceil(static_cast<float>(itemAmount) / static_cast<float>(itemCount)));
  engine::Random& random = runtime().random();
  for (int i = 0; i < itemCount; ++i) {
    // Read again for each drop, since instantiating the previous one may have run code that
    // removed the area.
    engine::GameObject* area = manager && manager->itemArea ? manager->itemArea.Get() : nullptr;
    engine::GameObject& drop = runtime().Instantiate(*prefab, area ? &area->transform() : nullptr);
    drop.transform().SetPosition(CenterPos());
    drop.transform().SetRotation(engine::math::Euler(0.f, random.Range(0.f, 360.f), 0.f));
    if (auto* body = drop.GetComponent<engine::Rigidbody>()) {
      // Two draws in one expression would come in the compiler's order: the speed, then the direction.
      const float speed = VectorUtils::Random(ITEM_DROP_SPEED);
      engine::Vector3 velocity = random.OnUnitSphere() * speed;
      // Mirrors downward throws upward, so drops leave the body without being shot into the
      // ground; the speed is unchanged.
      velocity.y = std::abs(velocity.y);
      body->SetVelocity(velocity);
    }
    if (Item* item = drop.GetComponent<Item>()) {
      item->amount = amount;
      item->type = ItemType::DogTag;
    }
  }
}

void Enemy::OnPlayerIn(engine::Collider& other) {
  if (other.gameObject().GetComponent<Player>()) playerInRange = true;
}

void Enemy::OnPlayerOut(engine::Collider&) {
  playerInRange = false;
}

void Enemy::Update() {
  if (hp <= 0) return;
  const float dt = runtime().time().deltaTime;

  // An unarmed enemy skips the sight check and so gains no target here.
  if (playerInRange && Weapon()) {
    checkSightTimer += dt;
    if (checkSightTimer > CHECK_SIGHT_TICK) {
      // Sight is tested once per tick, not each frame, which limits the number of queries.
      checkSightTimer = 0.f;
      GameManager* manager = GameManager::instance.Get();
      EnemyRaycaster* eyes = raycaster.Get();
      Player* soldier = manager ? manager->player.Get() : nullptr;
      // Being in range is not enough: a player hidden at the moment of the check is dropped as
      // target.
      SetTarget(eyes && eyes->HasSightOfPlayer() ? soldier : nullptr);
    }
  }

  if (Player* aim = target.Get()) {
    const engine::Vector3 look = aim->CenterPos() - transform().Position();
    // Taking the yaw alone keeps the enemy upright when the player stands higher or lower.
    const float yaw = engine::math::EulerAngles(engine::math::LookRotation(look)).y;
    targetRot = engine::math::Euler(engine::Vector3(0.f, yaw, 0.f) + aimRotOffset);
    // Covers a share of the remaining angle each frame, about 6% at 0.02 s, so the turn is quick
    // at first and eases out.
    transform().SetRotation(engine::math::Slerp(transform().Rotation(), targetRot, 3.f * dt));
    if (aim->HP() > 0.f) Engage(dt);
  }

  // Sight is not checked out of range, so the old target can be kept for up to about ceaseTime
  // before it is cleared.
  if (!playerInRange) {
    ceaseTimer += dt;
    if (ceaseTimer > ceaseTime) {
      ceaseTimer = 0.f;
      SetTarget(nullptr);
    }
  }

  if (engine::Transform* slot = weaponSlot.Get()) {
    // Written every frame, so any other movement of the slot is overridden while the enemy lives.
    slot->SetLocalPosition({0.069f, 0.02f, -0.018f});
    slot->SetLocalEulerAngles({-62.902f, 236.896f, -55.355f});
  }
  if (EnemyWeapon* gun = Weapon()) {
    gun->transform().SetLocalPosition(engine::Vector3(0.f));
    gun->transform().SetLocalRotation(engine::math::Identity);
  }
}

// One phase advances per call: reacting, then reloading if the clip is empty, otherwise firing.
// The fire timer stands still during a reload, so with reloadInterval 2 and fireInterval 0.5 the
// gap after a clip's last shot is about 2.5 s.
void Enemy::Engage(float dt) {
  if (reactTimer < reactTime) {
    reactTimer += dt;
  } else if (curBulletCount <= 0) {
    reloadTimer -= dt;
    if (reloadTimer <= 0.f) {
      // Refilled as it runs out, ready for the next empty clip.
      reloadTimer = reloadInterval;
      curBulletCount = bulletPerClip;
    }
  } else {
    fireTimer -= dt;
    if (fireTimer <= 0.f) {
      fireTimer = fireInterval;
      Fire();
    }
  }
}

// Lets the animation set the pace of the navigation agent: a step of 0.04 in a 0.02 s frame
// becomes a velocity of 2.
void Enemy::OnAnimatorMove() {
  const engine::Animator* a = animator.Get();
  engine::NavMeshAgent* navigation = Agent();
  const float dt = runtime().time().deltaTime;
  // A frame time of 0, as when time is stopped, would make the divisions below meaningless.
  if (!a || !navigation || dt == 0.f) return;
  navigation->SetVelocity(a->DeltaPosition() / dt);
  // The factor 10 raises the agent's turning limit above the animation's own rate: 1 degree in
  // 0.02 s gives 500, not 50.
  navigation->SetAngularSpeed(engine::math::EulerAngles(a->DeltaRotation()).y / dt * 10.f);
}

}  // namespace game
