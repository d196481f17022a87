#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace game {

// A loose piece that rests for a random time, then shrinks to nothing over SHRINK_TIME and removes
// its object. Rest and shrink are counted in scaled frame time from the piece's first active frame.
class Debris : public engine::Component {
  GRENADIER_OBJECT(Debris, engine::Component)

 public:
  static const engine::Vector2 LIFE_TIME;  // (1, 5) seconds of rest
  static constexpr float SHRINK_TIME = 1.f;

  void Start() override;
  void Update() override;

  float lifeTime = 0.f;
  bool isShrinking = false;
  float shrinkTimer = 0.f;
  float lifeTimer = 0.f;
  engine::Vector3 originScale{1.f};
};

}  // namespace game
