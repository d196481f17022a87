#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/physics/ColliderList.h"
#include "platform/object/LayerMask.h"

namespace engine {
class Collider;
}

namespace game {

// Pushes the bodies around its object outwards (explosion objects carry it) and shakes the camera
// through a camera impulse source on the same object, if there is one.
class FXExplosion : public engine::Component {
  GRENADIER_OBJECT(FXExplosion, engine::Component)

 public:
  engine::LayerMask layerMask{0xffffffffu};
  bool explodeOnStart = false;
  engine::Vector3 offset{0.f};
  float radius = 5.f;
  engine::Vector2 forceRange{500.f, 1000.f};
  float upward = 1.f;

  // Each collider in reach with a body gets its own force drawn from forceRange, so a body with
  // several colliders is pushed once per collider.
  void Explode();

  void Start() override;

 private:
  engine::ColliderList found;
};

}  // namespace game
