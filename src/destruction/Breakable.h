#pragma once

#include "platform/object/Component.h"

namespace game {

// A prop that, struck at a relative speed of at least _breakForce, swaps itself once for a pre-broken
// replacement whose pieces are blown apart from the point of impact.
class Breakable : public engine::Component {
  GRENADIER_OBJECT(Breakable, engine::Component)

 public:
  static constexpr float EXPLOSION_RADIUS = 2.f;

  void OnCollisionEnter(const engine::Collision& collision) override;

  engine::Ref<engine::GameObject> _replacement;
  float _breakForce = 2.f;
  float _collisionMultiplier = 100.f;

 private:
  bool _broken = false;
};

}  // namespace game
