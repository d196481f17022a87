#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Ref.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
  Vector3 point{0.f};
  Vector3 normal{0.f};      // from the other collider towards this one
  float separation = 0.f;   // negative while the shapes overlap
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// What OnCollisionEnter receives: the other side of a new contact. It holds Refs, so a copy kept past
// the call reads as missing once what it names is destroyed, never as something else.
struct Collision {
  Ref<Collider> collider;    // the other collider
  Ref<Rigidbody> rigidbody;  // the body it belongs to, or missing for a static collider
  std::vector<ContactPoint> contacts;
  // Velocity of this object relative to the other (this minus other) as they met, before the
  // contact was resolved.
  Vector3 relativeVelocity{0.f};

  GameObject& gameObject() const;  // the other collider's object (MissingReferenceError once it is gone)
  Transform& transform() const;
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine
