#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace game {

// Spins its object at a constant rate, in its own local space.
class Rotator : public engine::Component {
  GRENADIER_OBJECT(Rotator, engine::Component)

 public:
  engine::Vector3 _rot{0.f};  // Euler degrees per second

  void Update() override;
};

}  // namespace game
