#pragma once

// Poses between the object tree and the Bullet world. Before a step, what code moved goes to its body
// or collision object: only the queued bodies are looked at (their Transform chain or layer changed,
// a move was asked, or they watch colliders below them), and only the own objects whose Transform
// changed; a re-parented collider is resolved again. After the step, dynamic bodies write their poses
// back, parents before the bodies nested under them, and kinematic bodies that Bullet does not track
// as moving get its sleep rule here. Internal to src/platform/physics (it includes Bullet).

#include <vector>

#include "platform/object/Ref.h"
#include "platform/physics/ColliderRegistry.h"

namespace engine {

class GameObject;
class PhysicsWorld;

class PoseSync {
 public:
  explicit PoseSync(PhysicsWorld& world) : world_(world) {}
  PoseSync(const PoseSync&) = delete;

  void QueueSync(int body);
  // A body's or collider's Transform (or one above it, or its layer) changed: the next sync reads it.
  void NoteBodyChanged(int slot);
  void NoteColliderChanged(int slot);

  // Code's moves to the Bullet world: the queued bodies, then the own objects (only the triggers when
  // triggersOnly, after the step, so triggers riding bodies follow them).
  void SyncBodies();
  void SyncOwnObjects(bool triggersOnly);
  // Objects found in a scene of another world since the last call go there.
  void Migrate();
  void WriteBack();

  // For the collision events' relative velocity: a body asleep as the step begins has none.
  void NotePreStepVelocities();
  void Wake(BodySlot& slot);
  // A kinematic body carries the static flag, which keeps it out of Bullet's list of moving bodies;
  // the ones awake are listed here instead.
  void ListIfAwakeKinematic(BodySlot& slot);
  void Unlist(int body);
  void SettleKinematicBodies(float dt);
  void AddNested() { ++nestedCount_; }
  void RemoveNested() { --nestedCount_; }

 private:
  struct Write {
    int depth, body;
    Vector3 position;
    Quaternion rotation;
  };

  void SyncBody(int body);
  void ApplyMove(BodySlot& slot);
  void ApplyScale(int body, const Vector3& scale);
  void CheckBodyColliders(int body);
  void SyncOwnObject(int collider);

  PhysicsWorld& world_;
  std::vector<int> queue_, syncing_;  // bodies the next sync looks at
  std::vector<int> awakeKinematic_;   // kinematic bodies that may be awake
  std::vector<Ref<GameObject>> migrating_;  // objects whose scene now belongs to another world
  std::vector<Write> writes_;
  int nestedCount_ = 0;
};

}  // namespace engine
