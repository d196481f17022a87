#pragma once

// Turns the registry's slots into Bullet objects. A collider becomes a shape; a body's colliders
// become one shape (the collider's own when it is the only one and unrotated, else a compound around
// the centre of mass); a static collider or a trigger gets a collision object of its own. Structural
// work is deferred: registration marks colliders pending and bodies dirty, and Flush builds them in
// the order colliders, bodies. A shape replaced meanwhile waits in the graveyard until then, since a
// body may still point at it. Internal to src/platform/physics (it includes Bullet).

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics/ColliderRegistry.h"
#include "platform/physics/SlabPool.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class BodyBuilder {
 public:
  explicit BodyBuilder(PhysicsWorld& world) : world_(world) {}
  BodyBuilder(const BodyBuilder&) = delete;

  // A collider's shape or attachment must be built again at the next Flush.
  void MarkPending(int collider);
  // A body's shape must be built again at the next Flush.
  void MarkDirty(int body);
  bool HasWork() const { return !pending_.empty() || !dirtyBodies_.empty() || !reinserts_.empty(); }
  // Builds what was marked; frees the shapes nothing points to any more.
  void Flush();

  // The Bullet body of a newly registered body, posed at its Transform; it joins the Bullet world at
  // its first build.
  void CreateBody(int slot);
  void DestroyBody(int slot);
  // Takes a collider out of its body or its own object (the slot stays registered).
  void Detach(int collider);
  // A shape that a body may still point to, freed at the next Flush.
  void Retire(btCollisionShape* shape) { graveyard_.emplace_back(shape); }
  void FreeRetired() { graveyard_.clear(); }

  // Mass, damping, gravity, axis locks and the static flag from the component's settings; inWorld
  // has a body in the Bullet world added again (flags changed) at the next Flush.
  void ApplySettings(BodySlot& slot, bool inWorld);
  // The body joins the Bullet world again at the next Flush, with its layer as it is then.
  void Reinsert(BodySlot& slot);
  // The body's shape was rescaled in place: inertia and bounds follow.
  void Rescaled(BodySlot& slot);
  // Before a step: the contact points of the bodies rescaled in place go (the step finds them anew).
  void ClearRescaledContacts();
  void RebuildBody(int body);
  // Scales a collider's shape to its object's scale.
  void Rescale(ColliderSlot& slot, const Vector3& scale);
  void PlaceOwnObject(ColliderSlot& slot, const Pose& pose);
  void AddObject(btCollisionObject* object, int layer);
  void AddBodyToWorld(BodySlot& slot);
  void RemoveBodyFromWorld(BodySlot& slot);

  // Collider slots with an object of their own (static colliders, triggers), and the triggers among
  // them; in no meaningful order.
  const std::vector<int>& OwnObjects() const { return ownObjects_; }
  const std::vector<int>& Triggers() const { return triggers_; }

 private:
  struct Child {
    int slot;
    Vector3 position;
    Quaternion rotation;
    float volume;
  };

  void Resolve(int collider);
  void BuildShape(ColliderSlot& slot, const Vector3& scale);
  void GiveOwnObject(int collider, const Pose& pose);
  btTransform OwnObjectTransform(const ColliderSlot& slot, const Pose& pose) const;
  void CollectChildren(BodySlot& slot, const Pose& bodyPose, std::vector<Child>& children);
  btCollisionShape* ShapeFromChildren(BodySlot& slot, const std::vector<Child>& children, btTransform& com);
  void SetMass(BodySlot& slot);
  void SetMotionSettings(BodySlot& slot);
  void ReinsertAll();

  // Colliders and bodies built or added again in one Flush from which their pairs are found in bulk.
  static constexpr size_t kBulkChange = 256;

  PhysicsWorld& world_;
  SlabPool<btRigidBody> bodyPool_;
  SlabPool<btCollisionObject> objectPool_;
  btEmptyShape emptyShape_;
  std::vector<int> pending_;
  std::vector<int> dirtyBodies_;
  std::vector<int> reinserts_, reinserting_;  // bodies to add again; those taken out at this Flush
  std::vector<int> triggers_;
  std::vector<int> ownObjects_;
  std::vector<std::unique_ptr<btCollisionShape>> graveyard_;
  std::vector<Child> children_;  // reused by RebuildBody
  std::vector<int> rescaled_;    // body slots rescaled in place since the last step
};

}  // namespace engine
