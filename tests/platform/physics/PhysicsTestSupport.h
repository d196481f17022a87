/*
 * Builds the small worlds the physics tests run on and records the contacts that happen in them.
 * Box and Ball make a placed object with a collider, and Body adds a Rigidbody, without which the
 * collider is static. Each returns a reference, so calls can be chained.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Runtime.h"

namespace engine::testing_physics {

// Writes every contact callback it receives as "<own object>.<Hook>:<other object>".
class ContactRecorder : public Component {
  GRENADIER_OBJECT(ContactRecorder, Component)

 public:
  // One list serves all recorders, in order of arrival, so a test clears it before it counts.
  static std::vector<std::string>& Journal();
  static int Count(const std::string& entry);

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;

  Collision lastCollision;
  double firstCollisionTime = -1.0;  // the fixed-step clock at the first collision
};

// The size is the full edge length: a box at x = 5 with size 1 has its near face at 4.5.
inline GameObject& Box(Runtime& runtime, const std::string& name, const Vector3& position, const Vector3& size,
                       Scene* scene = nullptr) {
  GameObject& o = runtime.CreateGameObject(name, scene);
  o.transform().SetPosition(position);
  o.AddComponent<BoxCollider>().SetSize(size);
  return o;
}

inline GameObject& Ball(Runtime& runtime, const std::string& name, const Vector3& position, float radius,
                        Scene* scene = nullptr) {
  GameObject& o = runtime.CreateGameObject(name, scene);
  o.transform().SetPosition(position);
  o.AddComponent<SphereCollider>().SetRadius(radius);
  return o;
}

inline Rigidbody& Body(GameObject& o, bool kinematic = false) {
  Rigidbody& rb = o.AddComponent<Rigidbody>();
  // Set before any step can run, so a kinematic body never starts to fall.
  rb.SetIsKinematic(kinematic);
  return rb;
}

}  // namespace engine::testing_physics
