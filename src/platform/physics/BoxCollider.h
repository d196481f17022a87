/*
 * A collider whose own state is one size, a unit cube until set, described afresh at each Shape()
 * call.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
  GRENADIER_OBJECT(BoxCollider, Collider)

 public:
  Vector3 Size() const { return size_; }
  void SetSize(const Vector3& size);

  ColliderShape Shape() const override;

 private:
  Vector3 size_{1.f};
};

}  // namespace engine
