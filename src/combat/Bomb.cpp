/*
 * Takes a bomb from throw to blast. SetIsThrown arms it, after which Update detonates it by fuse
 * or OnCollisionEnter by contact, depending on its data; both lead to Explode. Explode deals the
 * damage first, while the bomb still exists, then spawns the effect, plays the sound and destroys
 * the bomb.
 */
#include "combat/Bomb.h"

#include <cmath>

#include "combat/DamageUtils.h"
#include "combat/Enemy.h"
#include "core/SkillSaveData.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/PhysicsSettings.h"
#include "platform/runtime/Runtime.h"
#include "tween/TweenMPB.h"

namespace game {

GRENADIER_REFLECT(Bomb) {
  type.Field("tweenMPB", &Bomb::tweenMPB)
      .Field("fxThrown", &Bomb::fxThrown)
      .Field("bombData", &Bomb::bombData)
      .Operation("Explode", &Bomb::Explode);
}

// False clears the flag and nothing more: the body, collider and effects keep their thrown state.
void Bomb::SetIsThrown(bool value) {
  isThrown = value;
  if (!value) return;
  if (auto* body = GetComponent<engine::Rigidbody>()) body->SetIsKinematic(false);
  if (auto* collider = GetComponent<engine::Collider>()) collider->SetIsTrigger(false);
  if (TweenMPB* tween = tweenMPB.Get()) tween->ForceIn();
  if (engine::Transform* fx = fxThrown.Get()) fx->gameObject().SetActive(true);
}

// The fuse counts from the throw, so a bomb held in the hand does not age.
void Bomb::Update() {
  if (!isThrown || exploded) return;
  timer += runtime().time().deltaTime;
  const BombData* data = bombData.Get();
  if (data && data->detonateType == BombData::DetonateType::Time && timer > data->detonateTime) Explode();
}

void Bomb::OnCollisionEnter(const engine::Collision&) {
  const BombData* data = bombData.Get();
  if (isThrown && data && data->detonateType == BombData::DetonateType::Impact) Explode();
}

void Bomb::Explode() {
  // A second contact or a fuse in the frame of an impact must not blast twice.
  if (exploded) return;
  exploded = true;
  // Damage runs the code of fragments and enemies, which may destroy this bomb. The data is held
  // in a local Ref so that it can be used without going through the member.
  engine::Ref<Bomb> self(this);
  engine::Ref<BombData> data = bombData;
  ProcessDestruction();
  if (!self) return;
  const engine::Vector3 position = transform().Position();
  if (data && data->explosionPrefab) {
    engine::GameObject& explosion = runtime().Instantiate(*data->explosionPrefab);
    explosion.transform().SetPosition(position);
  }
  if (data && data->audioExplosion) data->audioExplosion->Play(position);
  if (self) runtime().Destroy(gameObject());
}

// Building fragments and enemies use separate falloff radii, but both come from one query with the
// blast radius: a larger buildingDamageRadius softens the falloff and does not reach further out.
void Bomb::ProcessDestruction() {
  const BombData* data = bombData.Get();
  if (!data) return;
  const engine::Vector3 p = transform().Position();
  const float radius = data->radius;
  const float damage = data->damage;
  const float buildingDamageRadius = data->buildingDamageRadius;
  const int buildingDamage = data->buildingDamage;
  DamageUtils::Overlap(p, radius, hits);
  if (hits.empty()) return;

  DamageUtils::DamageFragments(hits, p, buildingDamageRadius, buildingDamage);

  const int enemyLayer = engine::Runtime::Current().physicsSettings().NameToLayer("Enemy");
  for (const auto& hit : hits) {
    engine::Collider* collider = hit.Get();
    if (!collider || collider->gameObject().Layer() != enemyLayer) continue;
    Enemy* enemy = collider->gameObject().GetComponent<Enemy>();
    if (!enemy) continue;
    const float power = SkillSaveData::Get(SkillData::Type::Power);
    // Measured to the enemy's position, not to its collider's surface. An enemy touched only at
    // its edge can lie beyond the radius and then loses nothing.
    const float k = DamageUtils::Falloff(engine::math::Distance(enemy->transform().Position(), p), radius);
    // Damage 50, power 0.5 and a distance of 2 in a radius of 8 give 50 * 1.5 * 0.75 = 56.25,
    // rounded up to 57.
    const int dmg = static_cast<int>(std::ceil((damage * (power + 1.f)) * k));
    enemy->SetHP(enemy->HP() - dmg);
  }
}

}  // namespace game
