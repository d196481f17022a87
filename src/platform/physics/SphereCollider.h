#pragma once

#include "platform/physics/Collider.h"

namespace engine {

// A sphere; under a non-uniform scale its radius follows the largest axis.
class SphereCollider : public Collider {
  GRENADIER_OBJECT(SphereCollider, Collider)

 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);

  ColliderShape Shape() const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
