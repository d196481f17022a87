#pragma once

#include <vector>

#include "combat/BombData.h"
#include "platform/object/Component.h"
#include "platform/physics/ColliderList.h"
#include "platform/object/Transform.h"

namespace engine {
class Collider;
}

namespace game {

class TweenMPB;

// A bomb in the scene: held unthrown in the soldier's hand for show, or thrown with its fuse running.
// Its template holds the body kinematic and the collider as a trigger; the throw makes them solid.
class Bomb : public engine::Component {
  GRENADIER_OBJECT(Bomb, engine::Component)

 public:
  engine::Ref<TweenMPB> tweenMPB;
  engine::Ref<engine::Transform> fxThrown;
  engine::Ref<BombData> bombData;

  bool IsThrown() const { return isThrown; }
  // True also makes the body dynamic and the collider solid, and shows the thrown look.
  void SetIsThrown(bool value);
  float Timer() const { return timer; }

  // Blast damage, the explosion object, its sound, and the bomb's removal; once.
  void Explode();
  void ProcessDestruction();

  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool isThrown = false;
  float timer = 0.f;
  bool exploded = false;
  engine::ColliderList hits;
};

}  // namespace game
