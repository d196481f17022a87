/*
 * Stores a capsule's radius, height and axis as given and cleans them up only when Shape()
 * describes them. Each setter returns early on an equal value, so ShapeChanged follows real
 * changes only.
 */
#include "platform/physics/CapsuleCollider.h"
#include "platform/object/Reflection.h"

#include <cmath>

namespace engine {

GRENADIER_REFLECT(CapsuleCollider) {
  type.Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_)
      .Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (height_ == height) return;
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
  if (direction_ == direction) return;
  direction_ = direction;
  ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Capsule;
  shape.radius = std::abs(radius_);
  shape.height = std::abs(height_);
  // An axis outside 0 to 2 falls back to y: direction 5 gives 1, while Direction() still returns
  // 5.
  shape.direction = direction_ < 0 || direction_ > 2 ? 1 : direction_;
  return shape;
}

}  // namespace engine
