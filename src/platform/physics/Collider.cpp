/*
 * Keeps a collider's own settings and passes what happens to it on to its physics world. Enabling
 * registers it with the physics system, and from then on world_ is the link through which changes
 * and removal travel. While world_ is null, setters just store their values and removal does
 * nothing. Bounds are worked out from the Transform on each call, so they need no world.
 */
#include "platform/physics/Collider.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(Collider) {
  type.Field("isTrigger", &Collider::isTrigger_).Field("center", &Collider::center_);
}

Collider::~Collider() {
  if (world_) world_->RemoveCollider(*this, false, false);
}

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vector3& center) {
  if (center_ == center) return;
  center_ = center;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (world_) world_->ColliderChanged(*this);
}

// In a world the answer is the world's own record; outside one the hierarchy is searched instead.
Rigidbody* Collider::attachedRigidbody() const {
  if (world_) return world_->AttachedBody(*this);
  return GetComponentInParent<Rigidbody>(true);
}

Bounds Collider::GetBounds() const {
  const Pose pose = WorldPose(transform());
  const ColliderShape shape = Shape();
  const Vector3 scale = glm::abs(pose.scale);
  Bounds b;
  // The centre is scaled, then rotated, then moved, so it follows the object's full pose.
  b.center = pose.position + pose.rotation * (pose.scale * center_);
  switch (shape.kind) {
    case ColliderShape::Kind::Box: {
      const glm::mat3 r = glm::mat3_cast(pose.rotation);
      const Vector3 half = shape.size * 0.5f * scale;
      // Absolute values sum each rotated half side's reach along world axis i: half sides of 1 and
      // 1 turned 45 degrees about z reach about 1.41 in x and y.
      for (int i = 0; i < 3; ++i)
        b.extents[i] = std::abs(r[0][i]) * half.x + std::abs(r[1][i]) * half.y + std::abs(r[2][i]) * half.z;
      break;
    }
    case ColliderShape::Kind::Sphere:
      b.extents = Vector3(shape.radius * std::max(scale.x, std::max(scale.y, scale.z)));
      break;
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(shape.direction, 0, 2);
      const float r = shape.radius * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      // Height includes both caps, so height 2 and radius 0.5 leave 0.5 here, and a capsule
      // shorter than its caps becomes a sphere.
      const float half = std::max(shape.height * scale[axis] * 0.5f - r, 0.f);
      Vector3 along(0.f);
      along[axis] = half;
      b.extents = glm::abs(pose.rotation * along) + Vector3(r);
      break;
    }
  }
  return b;
}

void Collider::OnEnable() { runtime().physics().Register(*this); }

// A collider switched off on an active object tells its own side too; one whose object is going
// away only tells the others.
void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(*this, !Enabled() && gameObject().ActiveInHierarchy());
}

void Collider::OnDestroy() {
  if (world_) world_->RemoveCollider(*this, false);
}

}  // namespace engine
