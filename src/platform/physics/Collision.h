#pragma once

#include <vector>

#include "platform/math/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
  Vector3 point{0.f};
  Vector3 normal{0.f};      // from the other collider towards this one
  float separation = 0.f;   // negative while the shapes overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives: the other side of a new contact. The pointers are valid during the
// call; keep a Ref to hold on to anything afterwards.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the body it belongs to, or null for a static collider
  std::vector<ContactPoint> contacts;
  // Velocity of this object relative to the other (this minus other) as they met, before the
  // contact was resolved.
  Vector3 relativeVelocity{0.f};

  GameObject& gameObject() const;  // the other collider's object
  Transform& transform() const;
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine
