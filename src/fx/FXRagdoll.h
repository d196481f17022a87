#pragma once

#include <string>
#include <vector>

#include "platform/object/Component.h"
#include "platform/physics/Rigidbody.h"

namespace engine {
class Animator;
class RigBuilder;
}  // namespace engine

namespace game {

// Hands a character's skeleton from the animation to physics and back. Alive, the bone bodies are
// kinematic with trigger colliders and the animator and rig drive them; as a ragdoll they are dynamic
// and solid, the animator, rig and the character's own collider are off, and the active props come
// off as free physical copies. Each property write applies to every body in list order.
class FXRagdoll : public engine::Component {
  GRENADIER_OBJECT(FXRagdoll, engine::Component)

 public:
  bool IsKinematic() const { return isKinematic; }
  void SetIsKinematic(bool value);
  // The trigger flag of the first collider on each body's object.
  bool IsTrigger() const { return isTrigger; }
  void SetIsTrigger(bool value);
  // A name that is no physics layer is stored but moves no body.
  const std::string& LayerName() const { return layerName; }
  void SetLayerName(const std::string& value);
  engine::CollisionDetectionMode CollisionDetecionMode() const { return collisionDetecionMode; }
  void SetCollisionDetecionMode(engine::CollisionDetectionMode value);
  bool EnableRagdoll() const { return enableRagdoll; }
  // On: bodies dynamic and solid, animator, rig and own collider off, then the props detach in order
  // up to the first inactive one. Off: the reverse, and every prop is shown again.
  void SetEnableRagdoll(bool value);

  // Authoring: the bodies of rigRoot and its active descendants in hierarchy order.
  void FindObjects();
  // Authoring: strips collider, joint and body from every listed bone, in that order, at the end of
  // the frame (game code has no immediate destruction).
  void RemoveAll();

  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::RigBuilder> rigBuilder;
  std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;
  std::vector<engine::Ref<engine::GameObject>> detachableObjects;
  engine::Ref<engine::Transform> rigRoot;

 private:
  void DetachProps();
  // Each live listed body. By index, re-reading the list at every step: writes wake physics, and
  // nothing here may hold the list across that.
  template <class Write>
  void ForEachBody(Write write) const {
    for (size_t i = 0; i < rigidbodies.size(); ++i)
      if (engine::Rigidbody* body = rigidbodies[i].Get()) write(*body);
  }

  bool isKinematic = false;
  bool isTrigger = false;
  std::string layerName;
  engine::CollisionDetectionMode collisionDetecionMode = engine::CollisionDetectionMode::Discrete;
  bool enableRagdoll = false;
};

}  // namespace game
