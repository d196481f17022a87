// The world's life and its step: construction, the order of one step (structural changes, pose sync,
// simulation, write-back, contact collection, dispatch) and the global settings it follows. The jobs
// the step calls live beside it: PhysicsWorldRegistry (slots), PhysicsWorldBodies (shapes and bodies),
// PhysicsWorldJoints, PhysicsWorldSync (poses), PhysicsWorldTriggers, PhysicsWorldContacts (collision
// events and dispatch), PhysicsWorldQueries.
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"

namespace engine {

// Pairs for the solver: never two objects that cannot move, and only layers the collision matrix lets
// meet. Pairs with a trigger are candidates for the trigger tests after the step, which the world
// decides on (the dispatcher's near callback skips them).
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!a || !b) return false;
    if (!a->hasContactResponse() || !b->hasContactResponse()) return world_.TriggerPairAllowed(a, b);
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
           (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
  }

 private:
  const PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld(PhysicsSystem& system, std::uint32_t id, Scene* ownScene)
    : system_(system), id_(id), ownScene_(ownScene) {
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     configuration_.get());
  filter_ = std::make_unique<PairFilter>(*this);
  dispatcher_->setNearCallback(&NearCallback);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  tracker_ = MakeTriggerPairTracker();
  broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(tracker_.get());
  // Objects that do not move keep their boxes; the ones code moves are updated where they move.
  world_->setForceUpdateAllAabbs(false);
  probe_.setCollisionShape(&probeShape_);

  const PhysicsSettings& settings = runtime().physicsSettings();
  gravity_ = settings.Gravity();
  world_->setGravity(ToBt(gravity_));
  for (int i = 0; i < 32; ++i) matrix_[i] = settings.CollisionMask(i);
}

PhysicsWorld::~PhysicsWorld() {
  broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
  for (JointSlot& j : joints_) {
    if (!j.component) continue;
    DropJoint(j);
    j.component->world_ = nullptr;
    j.component->slot_ = -1;
  }
  // The world lets go of what is still in it (removing bodies one by one costs a search each), then
  // the objects go.
  world_.reset();
  for (ColliderSlot& s : colliders_) {
    if (!s.component) continue;
    if (s.object) s.object->~btCollisionObject();
    delete s.shape;
    s.component->world_ = nullptr;
    s.component->slot_ = -1;
  }
  for (BodySlot& b : bodies_) {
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

int PhysicsWorld::LayerOf(int colliderSlot) const { return colliders_[colliderSlot].component->gameObject().Layer(); }

void PhysicsWorld::UpdateGlobals() {
  const PhysicsSettings& settings = runtime().physicsSettings();
  const Vector3 g = settings.Gravity();
  if (g != gravity_) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (BodySlot& b : bodies_)
      if (b.component && b.component->useGravity_) b.body->setGravity(ToBt(g));
  }
  bool changed = false;
  for (int i = 0; i < 32; ++i)
    if (settings.CollisionMask(i) != matrix_[i]) {
      matrix_[i] = settings.CollisionMask(i);
      changed = true;
    }
  if (!changed) return;
  forceTriggerTests_ = true;
  // Existing pairs are not filtered again; re-adding every object makes the new matrix apply to all.
  for (BodySlot& b : bodies_)
    if (b.component) {
      if (!b.inWorld) continue;
      RemoveBodyFromWorld(b);
      AddBodyToWorld(b);
    }
  for (ColliderSlot& c : colliders_)
    if (c.component && c.object) {
      world_->removeCollisionObject(c.object);
      AddObject(c.object, c.layer);
    }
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
  SyncBodies();
  SyncOwnObjects(false);
  stepping_ = false;
  Migrate();
  stepping_ = true;
  Flush();

  if (dt > 0.f) {
    NotePreStepVelocities();
    world_->stepSimulation(dt, 0, dt);
    SettleKinematicBodies(dt);
  }
  WriteBack();
  // Triggers riding bodies follow them; no second box update for the bodies: the step's own boxes
  // already span each moving body from its old pose to its predicted one, so the pair cache holds
  // every trigger candidate, and the trigger tests and queries read the exact poses.
  SyncOwnObjects(true);

  events_.clear();
  eventContacts_.clear();
  CollectTriggerEvents();
  CollectCollisionEvents();
  stepping_ = false;

  std::vector<Event> events;
  std::vector<ContactPoint> contacts;
  events.swap(events_);
  contacts.swap(eventContacts_);
  Dispatch(events, contacts);
  events.clear();
  contacts.clear();
  if (events_.empty()) events_.swap(events);
  if (eventContacts_.empty()) eventContacts_.swap(contacts);
}

}  // namespace engine
