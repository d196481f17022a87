#pragma once

// The books of one world: a slot per collider and per body in flat vectors, reused through free
// lists, so a slot index is stable while its component is in the world and the per-step passes walk
// memory in order. A collider's serial (registration order across every world, never reused) is the
// tie-breaker of every event and query order and the key of its pairs, so a stale key can never be
// taken for a new pair. The registry keeps the books only; the Bullet objects in the slots are made
// by the BodyBuilder. Internal to src/platform/physics (it includes Bullet).

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Pose.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

struct ColliderSlot {
  // What the per-step sync and the trigger tests read come first, within one cache line.
  Collider* component = nullptr;        // null: a free slot
  btCollisionObject* object = nullptr;  // own object: a static collider or a trigger
  std::uint64_t poseStamp = 0;          // Transform change clock when its pose was last read
  std::uint32_t serial = 0;
  int body = -1;   // the body slot this collider moves with, or -1
  int child = -1;  // its index in the body's shape, or -1 when it has its own object
  int layer = 0;
  std::uint32_t movedStep = 0;  // the step at which its own object was last placed or rebuilt
  std::uint32_t stamp = 0;      // de-duplication within one query
  bool trigger = false;
  bool pending = false;
  bool changed = false;  // its Transform chain or layer changed since its own object was last synced

  ColliderShape desc;
  btCollisionShape* shape = nullptr;
  Vector3 builtScale{1.f};
  Pose synced;
  std::uintptr_t chain = 0;  // ancestors when placed; a change means it was re-parented
  int ownIndex = -1;         // its place in the builder's own-object list while it has its own object
  int nextFree = -1;
};

struct BodySlot {
  // What every step reads of every body comes first, within one cache line.
  Rigidbody* component = nullptr;
  btRigidBody* body = nullptr;
  std::uint64_t poseStamp = 0;  // Transform change clock when its pose was last read
  int layer = 0;
  std::uint32_t movedStep = 0;  // the step that first sees it added, rebuilt or moved by code
  int direct = -1;              // the collider whose shape the body uses as it is
  int depth = 0;
  std::uint32_t activeStep = 0;  // the last step that moved it (a dynamic body Bullet kept awake)
  bool belowColliders = false;   // some of its shape's colliders sit on objects below its own
  bool hasMovePosition = false, hasMoveRotation = false;
  bool dirty = false;
  bool built = false;        // its shape was built once
  bool nested = false;       // under another body: written back after it
  bool inWorld = false;      // added to the Bullet world (at its first build)
  bool queued = false;       // in the sync queue: its Transform chain or layer changed, or a move is asked
  bool awakeListed = false;  // in the pose sync's list of kinematic bodies that may be awake
  bool rescaled = false;     // its shape was scaled in place since its contacts were last cleared
  bool reinsert = false;     // to be added to the Bullet world again at the next Flush
  std::uint32_t velocityStep = 0;  // the step whose pre-step velocity is noted (awake when it began)
  Vector3 preStepVelocity{0.f};

  std::unique_ptr<btCompoundShape> compound;
  std::vector<int> colliders;  // every attached collider, triggers included
  std::vector<int> children;   // collider slots in the order of the body's compound children
  btTransform comOffset = btTransform::getIdentity();  // body frame within the Transform's frame
  Pose synced;
  Vector3 builtScale{1.f};
  float boundingRadius = 0.5f;
  Vector3 movePosition{0.f};
  Quaternion moveRotation{1.f, 0.f, 0.f, 0.f};
  int nextFree = -1;
};

class ColliderRegistry {
 public:
  // What a Bullet object stands for, in its user index 2 (its slot is in user index 1).
  enum Kind : int { kBody = 1, kCollider = 2 };

  explicit ColliderRegistry(PhysicsWorld& world) : world_(world) {}

  // A slot for a component joining the world; its fields are fresh, the component points back at it.
  int AddCollider(Collider& collider);
  void FreeCollider(int slot);
  int AddBody(Rigidbody& body);
  void FreeBody(int slot);

  ColliderSlot& ColliderAt(int slot) { return colliders_[static_cast<size_t>(slot)]; }
  const ColliderSlot& ColliderAt(int slot) const { return colliders_[static_cast<size_t>(slot)]; }
  BodySlot& BodyAt(int slot) { return bodies_[static_cast<size_t>(slot)]; }
  const BodySlot& BodyAt(int slot) const { return bodies_[static_cast<size_t>(slot)]; }
  int SlotOf(const BodySlot& slot) const { return static_cast<int>(&slot - bodies_.data()); }
  std::vector<ColliderSlot>& Colliders() { return colliders_; }
  std::vector<BodySlot>& Bodies() { return bodies_; }
  // Per body slot, packed: the Bullet body of a dynamic body (whose pose the step writes back), else
  // null. The passes over every slot read this and Bullet's own state, not the slots.
  std::vector<btRigidBody*>& Dynamic() { return dynamic_; }
  int ColliderCount() const { return colliderCount_; }
  int BodyCount() const { return bodyCount_; }

  // The collider a Bullet object stands for in a contact or a hit (a compound body: its child's), or -1.
  int ColliderOfObject(const btCollisionObject* object, int childIndex) const;
  // The body a collider joins as the hierarchy is now: the nearest one in this world on its object or
  // above, or -1.
  int NearestBody(const Collider& collider) const;
  int LayerOf(int colliderSlot) const;
  // The component of a collider's body, or null.
  Rigidbody* BodyComponentOf(const ColliderSlot& slot) const;

  static std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
  }
  // The serial of the collider an object stands for in a contact, 0 when that depends on the contact
  // (a compound body) or the object is none of the world's.
  static std::uint32_t ContactSerial(const btCollisionObject* object) {
    const int kind = object->getUserIndex2();
    return kind == kBody || kind == kCollider ? static_cast<std::uint32_t>(object->getUserIndex3()) : 0u;
  }

 private:
  PhysicsWorld& world_;
  std::vector<ColliderSlot> colliders_;
  std::vector<BodySlot> bodies_;
  std::vector<btRigidBody*> dynamic_;
  int freeCollider_ = -1, freeBody_ = -1;
  int colliderCount_ = 0, bodyCount_ = 0;
};

}  // namespace engine
