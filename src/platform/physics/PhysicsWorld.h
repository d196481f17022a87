#pragma once

// One Bullet world and the order of its step. The world's jobs each have a type of their own: the
// registry keeps the slots, the builder makes Bullet objects of them, the pose sync moves poses in and
// out, the trigger tracker and the contact dispatcher turn contacts into events, the joint set and the
// queries serve their components. PhysicsWorld owns them and the Bullet world, forwards the
// components' registration to them, and calls them in the step's order; they reach each other through
// it. Internal to src/platform/physics: it includes Bullet, and game code never needs it.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/BodyBuilder.h"
#include "platform/physics/ColliderRegistry.h"
#include "platform/physics/ContactDispatcher.h"
#include "platform/physics/JointSet.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/PoseSync.h"
#include "platform/physics/TriggerTracker.h"

namespace engine {

class PhysicsSystem;
class CharacterJoint;
class Runtime;
class Rigidbody;
class Scene;

// Bullet's world with the last step's predictive contacts released on demand: Bullet keeps them in the
// dispatcher until its next step begins, so a body removed in between leaves them pointing at freed
// memory for whoever reads the manifolds before that step.
class BulletWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  using btDiscreteDynamicsWorld::releasePredictiveContacts;
};

class PhysicsWorld {
 public:
  PhysicsWorld(PhysicsSystem& system, std::uint32_t id, Scene* ownScene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;

  std::uint32_t Id() const { return id_; }
  Scene* OwnScene() const { return ownScene_; }
  bool HandStepped() const { return ownScene_ != nullptr; }
  bool Busy() const { return stepping_ || contacts_.Dispatching(); }

  // Registration, from the components' enable and disable hooks.
  void AddCollider(Collider& collider);
  // notifyOwnSide: the collider's own object also hears the trigger exits this removal causes.
  void RemoveCollider(Collider& collider, bool notifyOwnSide, bool events = true);
  void ColliderChanged(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void BodySettingsChanged(Rigidbody& body);
  btRigidBody* BulletBody(const Rigidbody& body) const;
  void WakeUp(const Rigidbody& body);
  Rigidbody* AttachedBody(const Collider& collider) const;
  void RequestMove(Rigidbody& body, const Vector3* position, const Quaternion* rotation);
  void AddJoint(CharacterJoint& joint) { joints_.Add(joint); }
  void RemoveJoint(CharacterJoint& joint) { joints_.Remove(joint); }
  void JointChanged(CharacterJoint& joint) { joints_.Changed(joint); }
  bool JointConnected(const CharacterJoint& joint) const { return joints_.Connected(joint); }

  void Step(float dt);
  // Structural changes (new, changed and re-attached colliders, rebuilt bodies, joints) take effect.
  void Flush();
  // Static and kinematic objects to their Transforms.
  void SyncTransforms();

  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                    std::uint32_t layerMask, bool triggers) {
    return queries_.Raycast(origin, direction, maxDistance, layerMask, triggers);
  }
  void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask,
                  bool triggers, std::vector<RaycastHit>& out) {
    queries_.RaycastAll(origin, direction, maxDistance, layerMask, triggers, out);
  }
  void OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask, bool triggers,
                     ColliderList& out) {
    queries_.OverlapSphere(center, radius, layerMask, triggers, out);
  }

  // Counts for tests and benchmarks.
  int BodyCount() const { return registry_.BodyCount(); }
  int ColliderCount() const { return registry_.ColliderCount(); }

  // A body's or collider's Transform (or one above it, or its layer) changed: the next sync reads it.
  void NoteBodyChanged(int slot) { sync_.NoteBodyChanged(slot); }
  void NoteColliderChanged(int slot) { sync_.NoteColliderChanged(slot); }

  // ---- for the world's parts
  Runtime& runtime() const;
  PhysicsSystem& System() const { return system_; }
  btDiscreteDynamicsWorld& Bullet() const { return *world_; }
  ColliderRegistry& Registry() { return registry_; }
  const ColliderRegistry& Registry() const { return registry_; }
  BodyBuilder& Builder() { return builder_; }
  PoseSync& Sync() { return sync_; }
  JointSet& Joints() { return joints_; }
  std::uint32_t StepCounter() const { return stepCounter_; }
  // The step that first sees a change made now: this one during a step, else the next.
  std::uint32_t ChangeStep() const { return stepping_ ? stepCounter_ : stepCounter_ + 1; }
  const Vector3& Gravity() const { return gravity_; }
  bool InThisWorld(const Scene& scene) const;
  // Many objects join at once (a load, a blast): Bullet finds their pairs in one sweep of its trees
  // at the next step instead of one search as each joins or moves.
  void SweepPairsAtNextStep() { broadphase_->m_deferedcollide = true; }

 private:
  class PairFilter;

  void UpdateGlobals();
  void ReaddEverything();

  PhysicsSystem& system_;
  std::uint32_t id_;
  Scene* ownScene_;

  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<BulletWorld> world_;
  std::unique_ptr<PairFilter> filter_;

  ColliderRegistry registry_{*this};
  BodyBuilder builder_{*this};
  PoseSync sync_{*this};
  TriggerTracker triggers_{*this};
  ContactDispatcher contacts_{*this};
  JointSet joints_{*this};
  PhysicsQueries queries_{*this};
  // The contacts a removed collider ended, kept for its storage (taken while in use: the exit hooks
  // may remove colliders too).
  std::vector<EndedContact> endedBuffer_;

  std::uint32_t stepCounter_ = 1;
  Vector3 gravity_{0.f, -9.81f, 0.f};
  std::uint32_t matrix_[32] = {};
  bool stepping_ = false;
};

}  // namespace engine
