// The order of one step: structural changes, code's moves in, the simulation, poses out, contacts
// collected, then delivered. Nothing reaches game code before the last of these, so a handler sees a
// world whose poses and contacts agree; what handlers change takes effect at the next step.
#include "platform/physics/PhysicsWorld.h"

#include "platform/object/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"

namespace engine {

// Pairs for the solver: never two objects that cannot move, and only layers the collision matrix lets
// meet. Pairs with a trigger are candidates for the trigger tests after the step, which the tracker
// decides on (the dispatcher's near callback skips them).
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const TriggerTracker& triggers) : triggers_(triggers) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!a || !b) return false;
    if (!a->hasContactResponse() || !b->hasContactResponse()) return triggers_.PairAllowed(a, b);
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
           (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
  }

 private:
  const TriggerTracker& triggers_;
};

PhysicsWorld::PhysicsWorld(PhysicsSystem& system, std::uint32_t id, Scene* ownScene)
    : system_(system), id_(id), ownScene_(ownScene) {
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<BulletWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), configuration_.get());
  filter_ = std::make_unique<PairFilter>(triggers_);
  dispatcher_->setNearCallback(&TriggerTracker::NearCallback);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(&triggers_);
  // Objects that do not move keep their boxes; the ones code moves are updated where they move.
  world_->setForceUpdateAllAabbs(false);

  const PhysicsSettings& settings = runtime().physicsSettings();
  gravity_ = settings.Gravity();
  world_->setGravity(ToBt(gravity_));
  for (int i = 0; i < 32; ++i) matrix_[i] = settings.CollisionMask(i);
}

PhysicsWorld::~PhysicsWorld() {
  broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
  joints_.ReleaseAll();
  // The world lets go of what is still in it (removing bodies one by one costs a search each), then
  // the objects go.
  world_.reset();
  for (ColliderSlot& s : registry_.Colliders()) {
    if (!s.component) continue;
    if (s.object) s.object->~btCollisionObject();
    delete s.shape;
    s.component->world_ = nullptr;
    s.component->slot_ = -1;
  }
  for (BodySlot& b : registry_.Bodies()) {
    if (!b.component) continue;
    b.body->~btRigidBody();
    b.component->world_ = nullptr;
    b.component->slot_ = -1;
  }
  filter_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  configuration_.reset();
}

Runtime& PhysicsWorld::runtime() const { return system_.runtime(); }

bool PhysicsWorld::InThisWorld(const Scene& scene) const {
  return ownScene_ ? &scene == ownScene_ : !scene.HasLocalPhysics();
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::AddCollider(Collider& collider) { builder_.MarkPending(registry_.AddCollider(collider)); }

void PhysicsWorld::ColliderChanged(Collider& collider) {
  if (collider.world_ == this && collider.slot_ >= 0) builder_.MarkPending(collider.slot_);
}

void PhysicsWorld::RemoveCollider(Collider& collider, bool notifyOwnSide, bool events) {
  const int slot = collider.slot_;
  if (collider.world_ != this || slot < 0) return;
  ColliderSlot& s = registry_.ColliderAt(slot);
  Ref<Rigidbody> ownBody(registry_.BodyComponentOf(s));
  // The contacts this collider was part of end now. Its collision pairs leave the contact set at the
  // next step; serials are never reused, so a stale key cannot be taken for a new pair.
  std::vector<EndedContact> ended = std::move(endedBuffer_);
  ended.clear();
  triggers_.EndContactsOf(slot, ended);

  builder_.Detach(slot);
  if (s.shape) builder_.Retire(s.shape);
  s.shape = nullptr;
  registry_.FreeCollider(slot);
  if (!builder_.HasWork()) builder_.FreeRetired();
  if (events) contacts_.DeliverExits(ended, Ref<Collider>(collider), ownBody, notifyOwnSide);
  endedBuffer_ = std::move(ended);
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  const int slot = registry_.AddBody(rb);
  builder_.CreateBody(slot);
  for (GameObject* o = rb.gameObject().Parent(); o; o = o->Parent())
    if (Rigidbody* outer = o->GetComponent<Rigidbody>(); outer && outer->world_ == this) {
      registry_.BodyAt(slot).nested = true;
      sync_.AddNested();
      break;
    }
  joints_.BodyJoined();
  rb.gameObject().ForEachComponentInChildren<Collider>(true, [this](Collider& c) {
    if (c.world_ == this && c.slot_ >= 0) builder_.MarkPending(c.slot_);
  });
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  const int slot = rb.slot_;
  if (rb.world_ != this || slot < 0) return;
  BodySlot& s = registry_.BodyAt(slot);
  rb.velocity_ = FromBt(s.body->getLinearVelocity());
  rb.angularVelocity_ = FromBt(s.body->getAngularVelocity());
  rb.sleeping_ = s.body->getActivationState() == ISLAND_SLEEPING;
  joints_.DropJointsOf(slot);
  builder_.RemoveBodyFromWorld(s);
  sync_.Unlist(slot);
  for (int c : s.colliders) {
    ColliderSlot& cs = registry_.ColliderAt(c);
    cs.body = -1;
    cs.child = -1;
    builder_.MarkPending(c);
  }
  builder_.DestroyBody(slot);
  if (s.nested) sync_.RemoveNested();
  registry_.FreeBody(slot);
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
  if (rb.world_ == this && rb.slot_ >= 0) builder_.ApplySettings(registry_.BodyAt(rb.slot_), true);
}

btRigidBody* PhysicsWorld::BulletBody(const Rigidbody& rb) const {
  return rb.world_ == this && rb.slot_ >= 0 ? registry_.BodyAt(rb.slot_).body : nullptr;
}

void PhysicsWorld::WakeUp(const Rigidbody& rb) {
  if (rb.world_ == this && rb.slot_ >= 0) sync_.Wake(registry_.BodyAt(rb.slot_));
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& collider) const {
  if (collider.world_ != this || collider.slot_ < 0) return nullptr;
  // From the hierarchy as it is now: a collider moved away from its body leaves it at once, though
  // the world applies the move at the next sync.
  const int body = registry_.NearestBody(collider);
  return body >= 0 ? registry_.BodyAt(body).component : nullptr;
}

void PhysicsWorld::RequestMove(Rigidbody& rb, const Vector3* position, const Quaternion* rotation) {
  if (rb.world_ != this || rb.slot_ < 0) return;
  BodySlot& s = registry_.BodyAt(rb.slot_);
  sync_.QueueSync(rb.slot_);
  if (position) {
    s.hasMovePosition = true;
    s.movePosition = *position;
  }
  if (rotation) {
    s.hasMoveRotation = true;
    s.moveRotation = glm::normalize(*rotation);
  }
}

// ---------------------------------------------------------------- the step

// Existing pairs are not filtered again; re-adding every object makes a new matrix apply to all.
void PhysicsWorld::ReaddEverything() {
  triggers_.ForceTests();
  for (BodySlot& b : registry_.Bodies())
    if (b.component && b.inWorld) {
      builder_.RemoveBodyFromWorld(b);
      builder_.AddBodyToWorld(b);
    }
  for (ColliderSlot& c : registry_.Colliders())
    if (c.component && c.object) {
      world_->removeCollisionObject(c.object);
      builder_.AddObject(c.object, c.layer);
    }
}

void PhysicsWorld::UpdateGlobals() {
  const PhysicsSettings& settings = runtime().physicsSettings();
  const Vector3 g = settings.Gravity();
  if (g != gravity_) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (BodySlot& b : registry_.Bodies())
      if (b.component && b.component->useGravity_) b.body->setGravity(ToBt(g));
  }
  bool changed = false;
  for (int i = 0; i < 32; ++i)
    if (settings.CollisionMask(i) != matrix_[i]) {
      matrix_[i] = settings.CollisionMask(i);
      changed = true;
    }
  if (changed) ReaddEverything();
}

void PhysicsWorld::Flush() {
  // Joints come last, between the bodies as they now are.
  builder_.Flush();
  if (joints_.Dirty()) joints_.Build();
}

void PhysicsWorld::Step(float dt) {
  if (Busy()) {
    runtime().log().LogError("a physics world cannot be stepped from its own step or callbacks");
    return;
  }
  stepping_ = true;
  ++stepCounter_;
  Flush();
  UpdateGlobals();
  sync_.SyncBodies();
  sync_.SyncOwnObjects(false);
  stepping_ = false;
  sync_.Migrate();
  stepping_ = true;
  Flush();

  if (dt > 0.f) {
    // Bullet would release them first thing in its step; before that they are all that could point
    // at a body removed since the last one.
    world_->releasePredictiveContacts();
    builder_.ClearRescaledContacts();
    sync_.NotePreStepVelocities();
    world_->stepSimulation(dt, 0, dt);
    broadphase_->m_deferedcollide = false;  // a sweep every step would cost more than it saves
    sync_.SettleKinematicBodies(dt);
  }
  sync_.WriteBack();
  // Triggers riding bodies follow them; no second box update for the bodies: the step's own boxes
  // already span each moving body from its old pose to its predicted one, so the pair cache holds
  // every trigger candidate, and the trigger tests and queries read the exact poses.
  sync_.SyncOwnObjects(true);

  contacts_.BeginCollecting();
  triggers_.Collect(contacts_.Events());
  contacts_.CollectCollisions(*dispatcher_);
  stepping_ = false;
  contacts_.DispatchCollected();
}

void PhysicsWorld::SyncTransforms() {
  if (stepping_) return;
  Flush();
  sync_.SyncBodies();
  sync_.SyncOwnObjects(false);
  sync_.Migrate();
  Flush();
}

}  // namespace engine
