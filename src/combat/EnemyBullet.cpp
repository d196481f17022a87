/*
 * Carries a shot from launch to removal. Start sets the velocity once; after that either a contact
 * or the age check in Update ends the flight, and both set hit first, so whichever comes first
 * shuts out the other. A contact deals its damage, directly or through AreaDamage, and then End
 * plays the effects and destroys the object. A shot that expires skips End, so it makes no sound
 * or explosion and leaves no detached trail.
 */
#include "combat/EnemyBullet.h"

#include <cmath>

#include "audio/AudioData.h"
#include "combat/DamageUtils.h"
#include "core/GameManager.h"
#include "core/VectorUtils.h"
#include "fx/FXUtils.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "player/Player.h"

namespace game {

GRENADIER_REFLECT(EnemyBullet) {
  type.Field("speed", &EnemyBullet::speed)
      .Field("hitForce", &EnemyBullet::hitForce)
      .Field("damage", &EnemyBullet::damage)
      .Field("buildingDamage", &EnemyBullet::buildingDamage)
      .Field("explosive", &EnemyBullet::explosive)
      .Field("radius", &EnemyBullet::radius)
      .Field("buildingDamageRadius", &EnemyBullet::buildingDamageRadius)
      .Field("fx", &EnemyBullet::fx)
      .Field("explosionPrefab", &EnemyBullet::explosionPrefab)
      .Field("audioExplosion", &EnemyBullet::audioExplosion)
      .Field("lifetime", &EnemyBullet::lifetime);
}

void EnemyBullet::Start() {
  if (auto* body = GetComponent<engine::Rigidbody>()) body->SetVelocity(transform().Forward() * speed);
}

void EnemyBullet::Update() {
  if (hit) return;
  // With the default lifetime of 5 and frames of 0.02 s, a stray shot goes after about 250
  // updates.
  age += runtime().time().deltaTime;
  if (age >= lifetime) {
    hit = true;
    runtime().Destroy(gameObject());
  }
}

void EnemyBullet::OnCollisionEnter(const engine::Collision& collision) {
  if (hit) return;
  hit = true;
  // Dealing damage can run code that destroys this bullet, so the reference is tested before its
  // members are used again.
  engine::Ref<EnemyBullet> self(this);
  if (explosive) {
    AreaDamage();
  } else {
    // Held as references because the damage below may destroy what was struck before the body is
    // pushed.
    engine::Ref<engine::GameObject> struck(&collision.gameObject());
    engine::Ref<engine::Rigidbody> body(collision.rigidbody);
    Player* player = struck->GetComponent<Player>();
    if (player) player->SetHP(player->HP() - static_cast<float>(damage));
    if (buildingDamage > 0 && struck) DamageUtils::DamageFragment(*struck, buildingDamage);
    if (!player && body && self)
      body->AddExplosionForce(VectorUtils::Random(hitForce), transform().Position(), 1.f, 1.f);
  }
  if (self) End();
}

void EnemyBullet::End() {
  GameManager* manager = GameManager::instance.Get();
  engine::GameObject* fxArea = manager ? manager->FxArea() : nullptr;
  // Without a manager or an FxArea this stays null, and the trail and explosion get no parent.
  engine::Transform* container = fxArea ? &fxArea->transform() : nullptr;
  if (FXUtils* trail = fx.Get()) {
    engine::Ref<FXUtils> trailRef(trail);
    trail->Destroy();
    // A trail that outlives its Destroy call is moved off the bullet, since a child would be
    // removed with the bullet below.
    if (trailRef) trailRef->transform().SetParent(container, true);
  }
  const engine::Vector3 position = transform().Position();
  const engine::Quaternion rotation = transform().Rotation();
  engine::Ref<EnemyBullet> self(this);
  if (AudioData* sound = audioExplosion.Get()) sound->Play(position);
  if (engine::GameObject* explosion = explosionPrefab.Get())
    runtime().Instantiate(*explosion, position, rotation, container);
  if (self) runtime().Destroy(gameObject());
}

void EnemyBullet::AreaDamage() {
  const engine::Vector3 p = transform().Position();
  DamageUtils::Overlap(p, radius, hits);
  if (hits.empty()) return;
  DamageUtils::DamageFragments(hits, p, buildingDamageRadius, buildingDamage);
  const int playerLayer = runtime().physicsSettings().NameToLayer("Player");
  // Each entry is checked again because the fragment damage, or an earlier turn of this loop, may
  // have destroyed a collider.
  for (const auto& h : hits) {
    engine::Collider* collider = h.Get();
    if (!collider || collider->gameObject().Layer() != playerLayer) continue;
    Player* player = collider->gameObject().GetComponent<Player>();
    if (!player) continue;
    // Distance runs to the player's own position, not to the nearest point of the collider that
    // was found.
    const int dmg = DamageUtils::FalloffDamage(engine::math::Distance(player->transform().Position(), p), radius,
                                               static_cast<float>(damage));
    runtime().log().Log("Explosive bullet damage " + std::to_string(dmg));
    player->SetHP(player->HP() - static_cast<float>(dmg));
  }
}

}  // namespace game
