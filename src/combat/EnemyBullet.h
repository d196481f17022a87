#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/physics/ColliderList.h"

namespace engine {
class Collider;
}

namespace game {

class AudioData;
class FXUtils;

// A shot: flies from its launch velocity with nothing steering it and ends at its first contact,
// hurting the soldier or a fragment it struck (or, when explosive, those within its radius), pushing
// a loose body it struck, leaving its trail to fade, and spawning its explosion. One that hits
// nothing is removed after `lifetime` seconds, so stray shots never pile up.
class EnemyBullet : public engine::Component {
  GRENADIER_OBJECT(EnemyBullet, engine::Component)

 public:
  float speed = 0.f;
  engine::Vector2 hitForce{500.f, 1000.f};
  int damage = 0;
  int buildingDamage = 0;
  bool explosive = false;
  float radius = 0.f;
  float buildingDamageRadius = 0.f;
  engine::Ref<FXUtils> fx;
  engine::Ref<engine::GameObject> explosionPrefab;
  engine::Ref<AudioData> audioExplosion;
  float lifetime = 5.f;

  bool HasHit() const { return hit; }

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void AreaDamage();
  void End();

  bool hit = false;
  float age = 0.f;
  engine::ColliderList hits;
};

}  // namespace game
