/*
 * Stores a box size and describes it as a ColliderShape; a size that really differs is written
 * before ShapeChanged is called.
 */
#include "platform/physics/BoxCollider.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(BoxCollider) { type.Field("size", &BoxCollider::size_); }

void BoxCollider::SetSize(const Vector3& size) {
  if (size_ == size) return;
  size_ = size;
  ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Box;
  // Signs are dropped here only, so Size() still returns a negative value as it was set.
  shape.size = glm::abs(size_);
  return shape;
}

}  // namespace engine
