/*
 * Drives the soldier's health, targeting, bomb throwing and backpack. Awake and Start apply the
 * saved skills to speed, health and sensing range, while trigger events keep enemyList filled.
 * Update picks a target from that list and calls Throw, which only starts the animation; the
 * animation's event later calls OnThrow, which launches the bomb, hides the carried one and starts
 * the reload. Update then counts the reload down and shows the carried bomb again. Health at 0
 * stops Update altogether.
 */
#include "player/Player.h"

#include <algorithm>

#include "audio/AudioData.h"
#include "combat/Bomb.h"
#include "combat/BombData.h"
#include "combat/Enemy.h"
#include "combat/ProjectileUtils.h"
#include "core/GameManager.h"
#include "core/SkillSaveData.h"
#include "core/VectorUtils.h"
#include "fx/CircleLineRenderer.h"
#include "platform/animation/Animator.h"
#include "platform/character/CharacterMover.h"
#include "platform/effects/HighlightEffect.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Runtime.h"
#include "player/BackpackItem.h"
#include "player/ColliderTriggerEventReceiver.h"
#include "player/PlayerInput.h"

namespace game {

GRENADIER_REFLECT(Player) {
  type.Field("startBomb", &Player::startBomb)
      .Field("maxHp", &Player::maxHp)
      .Field("fov", &Player::fov)
      .Field("healthBarOffset", &Player::healthBarOffset)
      .Field("healthBarWidth", &Player::healthBarWidth)
      .Field("backpackPosList", &Player::backpackPosList)
      .Field("detectArea", &Player::detectArea)
      .Field("detectAreaCircle", &Player::detectAreaCircle)
      .Field("movementRoot", &Player::movementRoot)
      .Field("animator", &Player::animator)
      .Field("bombSlot", &Player::bombSlot)
      .Field("itemCollectPos", &Player::itemCollectPos)
      .Field("audioThrow", &Player::audioThrow)
      .Field("audioFootstep", &Player::audioFootstep)
      // OnThrow and OnFootstep are not named here: animation events call every component of the
      // animator's object by name, and the receiver already forwards them to the soldier.
      .Operation("Throw", &Player::Throw)
      .Operation("DropBomb", &Player::DropBomb);
}

namespace {
// The comma expression registers both handlers during static initialization, so scene content can
// refer to Player.OnEnemyIn and Player.OnEnemyOut by name. The bool exists only to give that code
// a place to run.
const bool kTriggerHandlers =
    (ColliderTriggerEventReceiver::TriggerEvent::Register<Player>("OnEnemyIn", &Player::OnEnemyIn),
     ColliderTriggerEventReceiver::TriggerEvent::Register<Player>("OnEnemyOut", &Player::OnEnemyOut), true);
}  // namespace

const engine::Vector2 Player::THROW_ANGULAR_VEL{-10.f, 10.f};

Player::Player() : animator_isMoving(engine::Animator::StringToHash("IsMoving")) {}

// Components are cached before anything uses them. The closing SetHP raises hp from 0 to the
// maximum, which is not damage, so no health bar appears yet.
void Player::Awake() {
  playerInput = GetComponent<PlayerInput>();
  enemyList.clear();
  mover = GetComponent<engine::CharacterMover>();
  if (engine::CharacterMover* m = mover.Get())
    m->SetMoveSpeed(BASE_SPEED * (1.f + SkillSaveData::Get(SkillData::Type::Speed)));
  SetBombData(startBomb.Get());
  SetHP(CurrentMaxHP());
}

// Scales the sensing trigger by the Range skill: a value of 0.2 gives 15 × 1.2 = 18. CheckTarget
// reads the same radius back, so sensing and aiming share one range.
void Player::Start() {
  if (engine::SphereCollider* area = detectArea.Get())
    area->SetRadius(BASE_RANGE * (1.f + SkillSaveData::Get(SkillData::Type::Range)));
}

float Player::CurrentMaxHP() const {
  return maxHp * (1.f + SkillSaveData::Get(SkillData::Type::Health));
}

void Player::SetHP(float value) {
  value = std::max(value, 0.f);
  // Also keeps the death steps below from repeating: at 0 health further damage is clamped to 0,
  // equals hp and returns here.
  if (value == hp) return;
  // Must compare with the old hp, before it is overwritten, so that only a loss of health creates
  // the bar and healing does not.
  if (value < hp && !uiHealthBar.Exists()) uiHealthBar.Create(transform(), healthBarOffset, healthBarWidth);
  hp = value;
  // The bar takes a fraction of the current maximum: with maxHp 100 and a Health skill of 0.2, 90
  // health shows as 90 / 120 = 0.75.
  if (uiHealthBar.Exists()) uiHealthBar.Show(hp / CurrentMaxHP());
  if (hp != 0.f) return;
  uiHealthBar.Hide();
  if (engine::Animator* a = animator.Get()) a->SetTrigger("Die");
  if (auto* body = GetComponent<engine::Rigidbody>()) runtime().Destroy(*body);
  // The input freezes at its last value; without this the mover would keep walking the body.
  if (engine::CharacterMover* m = mover.Get()) m->SetEnabled(false);
  if (GameManager* manager = GameManager::instance.Get()) manager->GameFailed();
}

BombData* Player::GetBombData() const {
  return bombData.Get();
}

// The kind is stored and the old bomb destroyed before the checks, so a null kind empties the
// hand. A kind without a prefab, or a missing slot, also leaves the hand empty, but bombData still
// holds the kind.
void Player::SetBombData(BombData* kind) {
  bombData = kind;
  if (Bomb* carried = bomb.Get()) runtime().Destroy(carried->gameObject());
  bomb.Reset();
  engine::GameObject* slot = bombSlot.Get();
  if (!kind || !kind->bombPrefab || !slot) return;
  engine::GameObject& made = runtime().Instantiate(*kind->bombPrefab, &slot->transform());
  Bomb* held = made.GetComponent<Bomb>();
  if (held) held->bombData = kind;
  bomb = held;
  made.transform().SetLocalPosition(engine::Vector3(0.f));
  made.transform().SetLocalRotation(engine::math::Identity);
  // The held bomb is shown at 0.3 of full scale; SpawnBomb sets thrown and dropped ones to 1.
  made.transform().SetLocalScale(engine::Vector3(0.3f));
}

Bomb* Player::GetBomb() const {
  return bomb.Get();
}

engine::Vector3 Player::CenterPos() const {
  engine::Vector3 center = transform().Position();
  if (const auto* capsule = GetComponent<engine::CapsuleCollider>()) center += capsule->Center();
  return center;
}

// Looks the component up on first use and again whenever the cached reference is empty.
engine::HighlightEffect* Player::Highlight() {
  if (!highlight) highlight = GetComponent<engine::HighlightEffect>();
  return highlight.Get();
}

Enemy* Player::Target() const {
  return target.Get();
}

float Player::InputLength() const {
  const PlayerInput* input = playerInput.Get();
  return input ? glm::length(input->Input()) : 0.f;
}

// Without a sensing area the radius is 0, which makes CheckTarget refuse any enemy at a distance.
float Player::DetectRadius() const {
  const engine::SphereCollider* area = detectArea.Get();
  return area ? area->Radius() : 0.f;
}

engine::Vector3 Player::Facing() const {
  const engine::GameObject* root = movementRoot.Get();
  return root ? root->transform().Forward() : transform().Forward();
}

void Player::Update() {
  if (hp == 0.f) return;
  const float dt = runtime().time().deltaTime;
  if (engine::Animator* a = animator.Get()) a->SetBool(animator_isMoving, InputLength() >= 0.01f);

  // OnThrow hides the carried bomb and sets this timer. The bomb is shown once, in the frame where
  // the timer crosses 0.
  if (reloadTimer > 0.f) {
    reloadTimer -= dt;
    if (reloadTimer <= 0.f)
      if (Bomb* carried = bomb.Get()) carried->gameObject().SetActive(true);
  }

  // A valid target is kept even if another enemy comes nearer. The search timer runs only while
  // there is no valid target, so after a successful scan sets it to 1, losing that target means a
  // full second passes before the next scan.
  if (!CheckTarget(target.Get())) {
    target.Reset();
    findTargetTimer -= dt;
    if (findTargetTimer <= 0.f) {
      findTargetTimer = FIND_TARGET_TICK;
      const engine::Vector3 from = transform().Position();
      // Enemies at 500 or farther are not chosen, and the strict comparison keeps the earlier list
      // entry on a tie.
      float best = TARGET_DISTANCE_MAX;
      for (const engine::Ref<Enemy>& candidate : enemyList) {
        const Enemy* enemy = candidate.Get();
        // Skips entries that are empty, dead, out of range or outside the view angle, so enemyList
        // may hold such entries without harm to the choice.
        if (!CheckTarget(enemy)) continue;
        const float distance = engine::math::Distance(enemy->transform().Position(), from);
        if (distance < best) {
          best = distance;
          target = candidate;
        }
      }
    }
  }

  // The attack timer stands still without a target or during a reload, and resumes from where it
  // stopped. Throw only requests the animation; the reload begins in OnThrow.
  if (target && reloadTimer <= 0.f) {
    attackTimer -= dt;
    if (attackTimer <= 0.f) {
      attackTimer = ATTACK_TICK;
      Throw();
    }
  }

  if (CircleLineRenderer* circle = detectAreaCircle.Get()) circle->radius = DetectRadius() - 2.f;
}

// Range is measured in three dimensions between the centres, but the view angle is taken on the
// ground plane, so height differences do not affect it. The angle is measured to either side of
// Facing: a fov of 90 accepts up to 45 each way.
bool Player::CheckTarget(const Enemy* t) const {
  if (!t || t->HP() <= 0) return false;
  const engine::Vector3 from = CenterPos();
  const engine::Vector3 to = t->CenterPos();
  if (engine::math::Distance(from, to) > DetectRadius()) return false;
  engine::Vector3 d = to - from;
  engine::Vector3 f = Facing();
  d.y = 0.f;
  f.y = 0.f;
  return engine::math::Angle(d, f) <= fov * 0.5f;
}

void Player::Throw() {
  if (engine::Animator* a = animator.Get()) a->SetTrigger("Throw");
}

void Player::OnThrow() {
  // Time passes between the animation trigger and this event, so the target is checked again. If
  // it has died or moved out of view, nothing is thrown and no reload starts.
  if (!CheckTarget(target.Get())) return;
  engine::Ref<BombData> kind = bombData;
  if (!kind || !kind->bombPrefab) return;
  engine::Ref<Player> self(this);
  engine::Ref<Enemy> aim = target;
  const Bomb* carried = bomb.Get();
  const engine::GameObject* slot = bombSlot.Get();
  // The release pose comes from the carried bomb, else the hand slot, else the soldier. It is
  // copied by value before spawning, so the new bomb does not depend on that transform afterwards.
  const engine::Transform& from = carried ? carried->transform() : (slot ? slot->transform() : transform());
  const engine::Vector3 releasePos = from.Position();
  const engine::Quaternion releaseRot = from.Rotation();

  engine::GameObject& made = SpawnBomb(*kind, releasePos, releaseRot);
  if (!self || !aim) return;

  const engine::Vector3 start = slot ? slot->transform().Position() : transform().Position();
  const engine::Vector3 end = aim->CenterPos();
  // The angle is fixed, so the speed is what varies with the distance between hand and enemy
  // centre. The same angle must go to both helper calls for the velocity to match the computed
  // speed.
  const float speed = ProjectileUtils::CalculateSpeedFromAngle(start, end, THROW_ANGLE);
  if (auto* body = made.GetComponent<engine::Rigidbody>()) {
    body->SetVelocity(ProjectileUtils::ConvertSpeedToVector3(start, end, speed, THROW_ANGLE));
    body->SetAngularVelocity({VectorUtils::Random(THROW_ANGULAR_VEL), VectorUtils::Random(THROW_ANGULAR_VEL),
                              VectorUtils::Random(THROW_ANGULAR_VEL)});
  }
  if (Bomb* held = bomb.Get()) held->gameObject().SetActive(false);
  const engine::Vector3 at = transform().Position();
  if (AudioData* sound = audioThrow.Get()) sound->Play(at);
  if (AudioData* sound = kind->audioThrow.Get()) sound->Play(at);
  if (!self) return;
  // A reloadTime of 2 with a skill of 0.25 gives 1.5 seconds. The floor of 0.5 also keeps the
  // timer positive when the skill reaches 1, which Update needs in order to show the hidden bomb
  // again.
  reloadTimer = std::max(kind->reloadTime * (1.f - SkillSaveData::Get(SkillData::Type::AttackSpeed)), RELOAD_MIN);
}

// Leaves a bomb at the soldier's own pose without needing a target. It sets no velocity, starts no
// reload and leaves the carried bomb in the hand.
void Player::DropBomb() {
  engine::Ref<BombData> kind = bombData;
  if (!kind || !kind->bombPrefab) return;
  SpawnBomb(*kind, transform().Position(), transform().Rotation());
  if (AudioData* sound = kind->audioThrow.Get()) sound->Play(transform().Position());
}

// Callers must have checked that kind.bombPrefab is set, because it is dereferenced here. The held
// bomb uses the same prefab, and the thrown flag is what sets this copy apart.
engine::GameObject& Player::SpawnBomb(BombData& kind, const engine::Vector3& position,
                                      const engine::Quaternion& rotation) {
  engine::GameObject& made = runtime().Instantiate(*kind.bombPrefab);
  if (Bomb* spawned = made.GetComponent<Bomb>()) {
    spawned->SetIsThrown(true);
    spawned->bombData = &kind;
  }
  made.transform().SetPosition(position);
  made.transform().SetRotation(rotation);
  made.transform().SetLocalScale(engine::Vector3(1.f));
  return made;
}

void Player::OnFootstep() {
  if (InputLength() < 0.05f) return;
  if (AudioData* sound = audioFootstep.Get()) sound->Play(transform().Position());
}

// Adds one entry per contact without looking for duplicates. OnEnemyOut removes one entry per
// exit, so an enemy object with two colliders stays listed until both have left.
void Player::OnEnemyIn(engine::Collider& collider) {
  if (Enemy* enemy = collider.gameObject().GetComponent<Enemy>()) enemyList.emplace_back(enemy);
}

void Player::OnEnemyOut(engine::Collider& collider) {
  Enemy* enemy = collider.gameObject().GetComponent<Enemy>();
  if (!enemy) return;
  auto it = std::find_if(enemyList.begin(), enemyList.end(),
                         [enemy](const engine::Ref<Enemy>& e) { return e.Get() == enemy; });
  if (it != enemyList.end()) enemyList.erase(it);
}

// Only the DogTag type changes the count: with 3 held and an amount of 2, the manager is set to 5.
void Player::Collect(Item& item) {
  if (item.type != ItemType::DogTag) return;
  if (GameManager* manager = GameManager::instance.Get()) manager->SetDogTagAmount(manager->DogTagAmount() + item.amount);
}

void Player::AddBackpackItem(Item& item) {
  // The number of slots is the capacity, so an empty backpackPosList refuses every item.
  if (!item.backpackItemPrefab || backpackItems.size() >= backpackPosList.size()) return;
  engine::GameObject& made = runtime().Instantiate(*item.backpackItemPrefab);
  BackpackItem* entry = made.GetComponent<BackpackItem>();
  if (!entry) {
    // A model without a BackpackItem cannot be removed by type later: refuse it whole.
    runtime().Destroy(made);
    return;
  }
  backpackItems.emplace_back(entry);
  LayOutBackpack();
  if (engine::HighlightEffect* outline = Highlight()) outline->Refresh();
}

void Player::RemoveBackpackItem(ItemType type) {
  // Walking backwards means an erase shifts only entries already visited. Removing DogTag from
  // DogTag, DogTagGold, DogTag erases index 2, keeps 1 and erases 0; the gold tag then moves to
  // slot 0 in LayOutBackpack. Entries whose object is gone are dropped as well.
  for (size_t i = backpackItems.size(); i-- > 0;) {
    BackpackItem* entry = backpackItems[i].Get();
    if (entry && entry->type != type) continue;
    if (entry) runtime().Destroy(entry->gameObject());
    backpackItems.erase(backpackItems.begin() + static_cast<std::ptrdiff_t>(i));
  }
  LayOutBackpack();
  if (engine::HighlightEffect* outline = Highlight()) outline->Refresh();
}

// Entry i belongs in slot i, so this must run after each change to the list to close gaps.
void Player::LayOutBackpack() {
  for (size_t i = 0; i < backpackItems.size() && i < backpackPosList.size(); ++i) {
    BackpackItem* entry = backpackItems[i].Get();
    engine::GameObject* slot = backpackPosList[i].Get();
    if (!entry || !slot) continue;
    entry->transform().SetParent(&slot->transform(), true);
    entry->transform().SetLocalPosition(engine::Vector3(0.f));
    entry->transform().SetLocalRotation(engine::math::Identity);
  }
}

}  // namespace game
