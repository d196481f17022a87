#pragma once

#include <cstdint>

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/physics/ColliderList.h"
#include "platform/physics/Bounds.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

// What a collider's shape is, in its object's local space before scaling.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vector3 size{1.f};    // box
  float radius = 0.5f;  // sphere, capsule
  float height = 2.f;   // capsule, end to end
  int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
};

// Base of the shapes that take part in physics. A collider joins the nearest Rigidbody on its object
// or an ancestor (colliders of one body form a compound); without one it is static, and follows its
// Transform when code moves it. A trigger detects overlaps (OnTriggerEnter/Exit) without touching.
// Enabling, disabling, activating or destroying it adds it to or removes it from its scene's world.
class Collider : public Component {
  GRENADIER_OBJECT(Collider, Component)

 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  Vector3 Center() const { return center_; }
  void SetCenter(const Vector3& center);

  // The body this collider moves with, or null when it is static.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider.
  Bounds GetBounds() const;
  // Whether it is in a physics world now (enabled on an active object).
  bool IsRegistered() const { return world_ != nullptr; }

  virtual ColliderShape Shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Subclasses call this when their dimensions change.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend class PhysicsSystem;
  friend class ColliderRegistry;
  friend class ContactDispatcher;
  friend class PhysicsQueries;

  bool isTrigger_ = false;
  Vector3 center_{0.f};

  PhysicsWorld* world_ = nullptr;
  int slot_ = -1;
  std::uint32_t serial_ = 0;
};

}  // namespace engine
