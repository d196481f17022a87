/*
 * Holds a sphere's radius, reports real changes through ShapeChanged and describes the shape on
 * request.
 */
#include "platform/physics/SphereCollider.h"
#include "platform/object/Reflection.h"

#include <cmath>

namespace engine {

GRENADIER_REFLECT(SphereCollider) { type.Field("radius", &SphereCollider::radius_); }

void SphereCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Sphere;
  // The field keeps its sign; a radius of -2 gives 2.
  shape.radius = std::abs(radius_);
  return shape;
}

}  // namespace engine
