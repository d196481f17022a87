#pragma once

// Internal to the physics implementation: this header includes Bullet, so only the .cpp files of
// src/platform/physics include it.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PairKeySet.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/SlabPool.h"

namespace engine {

class PhysicsSystem;
class CharacterJoint;
class Runtime;
class Rigidbody;
class Scene;
class Transform;
class GameObject;

// A Transform's world pose computed from its local values, without matrices. The physics code uses
// only this function to read poses, so a pose it wrote compares equal when read back unchanged.
struct Pose {
  Vector3 position{0.f};
  Quaternion rotation{1.f, 0.f, 0.f, 0.f};
  Vector3 scale{1.f};
};
Pose WorldPose(const Transform& transform, int* depth = nullptr, std::uintptr_t* chain = nullptr);
// The newest Transform change stamp on the way to the root: unchanged means the world pose and the
// chain of parents are as they were when it was noted.
std::uint64_t ChainStamp(const Transform& transform);
// Sets a Transform's local pose so that its world position and rotation become the given ones.
void SetWorldPose(Transform& transform, const Vector3& position, const Quaternion& rotation);

// The smallest size a shape is given, so a zero size never reaches Bullet.
constexpr float kMinExtent = 1e-4f;

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// One Bullet world and the bodies and colliders in it. Slots live in flat vectors and are reused.
class PhysicsWorld {
 public:
  PhysicsWorld(PhysicsSystem& system, std::uint32_t id, Scene* ownScene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;

  std::uint32_t Id() const { return id_; }
  Scene* OwnScene() const { return ownScene_; }
  bool HandStepped() const { return ownScene_ != nullptr; }
  bool Busy() const { return stepping_ || dispatching_ > 0; }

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
  void AddJoint(CharacterJoint& joint);
  void RemoveJoint(CharacterJoint& joint);
  void JointChanged(CharacterJoint& joint);
  bool JointConnected(const CharacterJoint& joint) const;

  void Step(float dt);
  // Structural changes (new, changed and re-attached colliders, rebuilt bodies) take effect.
  void Flush();
  // Static and kinematic objects to their Transforms.
  void SyncTransforms();

  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                    std::uint32_t layerMask, bool triggers);
  void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask,
                  bool triggers, std::vector<RaycastHit>& out);
  void OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask, bool triggers,
                     std::vector<Ref<Collider>>& out);

  // Counts for tests and benchmarks.
  int BodyCount() const { return bodyCount_; }
  int ColliderCount() const { return colliderCount_; }

  // A body's or collider's Transform (or one above it, or its layer) changed: the next sync reads it.
  void NoteBodyChanged(int slot) {
    if (slot >= 0 && static_cast<size_t>(slot) < bodies_.size()) QueueSync(slot);
  }
  void NoteColliderChanged(int slot) {
    if (slot >= 0 && static_cast<size_t>(slot) < colliders_.size()) colliders_[slot].changed = true;
  }

  // Used by the query and filter callbacks.
  enum Kind : int { kBody = 1, kCollider = 2 };
  int ColliderOfObject(const btCollisionObject* object, int childIndex) const;
  bool QueryMayMatch(const btCollisionObject* object, std::uint32_t layerMask, bool triggers) const;
  bool QueryMatches(int colliderSlot, std::uint32_t layerMask, bool triggers) const;
  // The broadphase filter's question for a pair with a trigger on one side at least.
  bool TriggerPairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;

 private:
  struct ColliderSlot {
    // What the per-step sync and the trigger tests read come first, within one cache line.
    Collider* component = nullptr;  // null: a free slot
    btCollisionObject* object = nullptr;  // own object: a static collider or a trigger
    std::uint64_t poseStamp = 0;  // Transform change clock when its pose was last read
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
    int ownIndex = -1;         // its place in ownObjects_ while it has its own object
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
    bool belowColliders = false;  // some of its shape's colliders sit on objects below its own
    bool hasMovePosition = false, hasMoveRotation = false;
    bool dirty = false;
    bool built = false;   // its shape was built once
    bool nested = false;  // under another body: written back after it
    bool inWorld = false;  // added to the Bullet world (at its first build)
    bool queued = false;   // in the sync queue: its Transform chain or layer changed, or a move is asked
    bool awakeListed = false;  // in awakeKinematic_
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
  struct JointSlot {
    CharacterJoint* component = nullptr;
    btTypedConstraint* constraint = nullptr;
    int bodyA = -1, bodyB = -1;  // body slots the constraint holds
    int nextFree = -1;
  };
  struct TriggerPair {
    std::uint64_t key;
    int trigger;  // collider slots
    int other;
    bool operator<(const TriggerPair& o) const { return key < o.key; }
  };
  // A manifold of a pair that was not in contact at the last step.
  struct ManifoldRef {
    std::uint64_t key;
    int manifold;
    bool swapped;  // the collider registered first is the manifold's second object
    bool operator<(const ManifoldRef& o) const { return key != o.key ? key < o.key : manifold < o.manifold; }
  };
  // A broadphase pair with a trigger on one side, as the broadphase holds it.
  struct TriggerCandidate {
    btCollisionObject* a;
    btCollisionObject* b;
  };
  enum class EventKind { TriggerExit, TriggerEnter, CollisionEnter };
  struct Event {
    EventKind kind;
    Ref<Collider> a, b;
    std::uint32_t serialA = 0, serialB = 0;
    Ref<Rigidbody> bodyA, bodyB;  // attached bodies, for the second delivery target
    size_t firstContact = 0, contactCount = 0;
    Vector3 velocityA{0.f}, velocityB{0.f};
  };

  class PairFilter;
  class TriggerPairTracker;
  struct TriggerTestCallback;
  struct OverlapCallback;
  struct RayCallback;

  Runtime& runtime() const;
  int AllocCollider();
  int AllocBody();
  void MarkPending(int slot);
  void MarkDirty(int body);
  void Resolve(int slot);
  void Detach(int slot);
  void RebuildBody(int body);
  void BuildJoints();
  void DropJoint(JointSlot& joint);
  void DropJointsOf(int body);
  void BuildShape(ColliderSlot& slot, const Vector3& scale);
  void Rescale(ColliderSlot& slot, const Vector3& scale);
  btTransform OwnObjectTransform(const ColliderSlot& slot, const Pose& pose) const;
  void PlaceOwnObject(ColliderSlot& slot, const Pose& pose);
  void AddObject(btCollisionObject* object, int layer);
  void AddBodyToWorld(BodySlot& slot);
  void RemoveBodyFromWorld(BodySlot& slot);
  void ApplySettings(BodySlot& slot, bool inWorld);
  int NearestBody(const Collider& collider) const;
  void UpdateGlobals();
  void QueueSync(int body) {
    BodySlot& s = bodies_[body];
    if (s.queued) return;
    s.queued = true;
    syncQueue_.push_back(body);
  }
  void SyncBodies();
  void NotePreStepVelocities();
  void Wake(BodySlot& slot);
  void ListIfAwakeKinematic(BodySlot& slot);
  void SettleKinematicBodies(float dt);
  void SyncBody(int body);
  void CheckBodyColliders(int body);
  void SyncOwnObjects(bool triggersOnly);
  void WriteBack();
  void CollectTriggerEvents();
  void CollectCollisionEvents();
  void Dispatch(std::vector<Event>& events, std::vector<ContactPoint>& contacts);
  void DeliverTrigger(const Ref<Collider>& self, const Ref<Rigidbody>& selfBody, const Ref<Collider>& other,
                      bool enter);
  void DeliverCollision(const Ref<Collider>& self, const Ref<Rigidbody>& selfBody, const Ref<Collider>& other,
                        const Collision& collision);
  bool TriggerMayPair(int trigger, const btCollisionObject* object) const;
  // The collider slot of a trigger with its own object, or -1.
  int TriggerOf(const btCollisionObject* object) const;
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  // The serial of the collider an object stands for in a contact, 0 when that depends on the contact
  // (a compound body) or the object is none of the world's.
  static std::uint32_t ContactSerial(const btCollisionObject* object) {
    const int kind = object->getUserIndex2();
    return kind == kBody || kind == kCollider ? static_cast<std::uint32_t>(object->getUserIndex3()) : 0u;
  }
  // Neither moved nor changed since the last step, so its trigger contacts are as they were.
  bool Stationary(const btCollisionObject* object) const;
  void CarryOver(int trigger, const btCollisionObject* object);
  std::unique_ptr<btOverlappingPairCallback> MakeTriggerPairTracker();
  // Checked in builds with assertions: the tracker holds exactly the pair cache's trigger pairs.
  bool TrackerMatchesPairCache() const;
  void AddTriggerContact(int trigger, int other);
  bool InThisWorld(const Scene& scene) const;
  // The step that first sees a change made now: this one during a step, else the next.
  std::uint32_t ChangeStep() const { return stepping_ ? stepCounter_ : stepCounter_ + 1; }
  int LayerOf(int colliderSlot) const;
  void Migrate();
  static std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
  }

  PhysicsSystem& system_;
  std::uint32_t id_;
  Scene* ownScene_;

  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<PairFilter> filter_;
  std::unique_ptr<btOverlappingPairCallback> tracker_;
  btEmptyShape emptyShape_;
  btSphereShape probeShape_{1.f};
  btCollisionObject probe_;

  std::vector<ColliderSlot> colliders_;
  SlabPool<btRigidBody> bodyPool_;
  SlabPool<btCollisionObject> objectPool_;
  std::vector<BodySlot> bodies_;
  // Per body slot, packed: the Bullet body of a dynamic body (whose pose the step writes back), else
  // null. The passes over every slot read this and Bullet's own state, not the slots.
  std::vector<btRigidBody*> dynamic_;
  std::vector<JointSlot> joints_;
  int freeCollider_ = -1, freeBody_ = -1, freeJoint_ = -1;
  bool jointsDirty_ = false;
  int colliderCount_ = 0, bodyCount_ = 0;
  std::vector<int> pending_;
  std::vector<int> dirtyBodies_;
  std::vector<int> awakeKinematic_;  // kinematic bodies that may be awake
  std::vector<int> syncQueue_, syncing_;  // bodies the next sync looks at: changed, moved or watched
  std::vector<int> triggers_;     // collider slots of triggers with their own object
  std::vector<int> ownObjects_;   // collider slots with their own object (static colliders, triggers)
  std::vector<std::unique_ptr<btCollisionShape>> graveyard_;  // shapes a body may still point to until Flush
  std::vector<Ref<GameObject>> migrating_;  // objects whose scene now belongs to another world
  int nestedCount_ = 0;

  std::vector<TriggerPair> triggerPairs_, triggerScratch_;
  std::vector<TriggerCandidate> triggerCandidates_;
  PairKeySet contactPairs_, contactKeys_;  // pairs in contact at the last step, and at this one
  std::vector<ManifoldRef> manifoldRefs_;
  std::vector<std::pair<int, int>> previousByTrigger_;  // (trigger, other) of the last step, both ways
  std::uint32_t stepCounter_ = 1;
  bool forceTriggerTests_ = false;
  std::vector<Event> events_;
  std::vector<ContactPoint> eventContacts_;
  Collision collision_;                      // what OnCollisionEnter receives, reused
  std::vector<Ref<Component>> deliveries_;  // components being told of a contact, nested deliveries stacked
  struct Write {
    int depth, body;
    Vector3 position;
    Quaternion rotation;
  };
  std::vector<Write> writes_;
  std::uint32_t queryStamp_ = 0;

  Vector3 gravity_{0.f, -9.81f, 0.f};
  std::uint32_t matrix_[32] = {};
  bool stepping_ = false;
  int dispatching_ = 0;
};

}  // namespace engine
