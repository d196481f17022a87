#pragma once

#include "platform/physics/Collider.h"

namespace engine {

// A capsule along one local axis (direction 0 x, 1 y, 2 z); height is measured end to end.
class CapsuleCollider : public Collider {
  GRENADIER_OBJECT(CapsuleCollider, Collider)

 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);
  int Direction() const { return direction_; }
  void SetDirection(int direction);

  ColliderShape Shape() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = 1;
};

}  // namespace engine
