#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"

namespace engine {

namespace {

// Registration order across every world: the tie-breaker that makes event and query order stable.
std::uint32_t nextSerial = 1;

constexpr float kMinScale = 1e-4f;
constexpr float kMinExtent = 1e-4f;
constexpr float kDefaultBoxMargin = 0.04f;
constexpr float kLongestRay = 1e4f;  // what an infinite ray distance becomes

Vector3 SafeScale(const Vector3& s) { return glm::max(glm::abs(s), Vector3(kMinScale)); }

float MaxComponent(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }
float MinComponent(const Vector3& v) { return std::min(v.x, std::min(v.y, v.z)); }

int Group(int layer) { return static_cast<int>(1u << (layer & 31)); }

// Drag as a per-step velocity factor 1 / (1 + dt * drag), expressed as Bullet's damping, which
// multiplies the velocity by (1 - damping)^dt each step.
float Damping(float drag, float dt) {
  if (drag <= 0.f || dt <= 0.f) return 0.f;
  const float perStep = 1.f / (1.f + dt * drag);
  return math::Clamp(1.f - std::pow(perStep, 1.f / dt), 0.f, 1.f);
}

float ShapeVolume(const ColliderShape& d, const Vector3& scale) {
  const Vector3 s = SafeScale(scale);
  switch (d.kind) {
    case ColliderShape::Kind::Box: return std::max(d.size.x * s.x * d.size.y * s.y * d.size.z * s.z, 1e-9f);
    case ColliderShape::Kind::Sphere: {
      const float r = d.radius * MaxComponent(s);
      return std::max(4.18879f * r * r * r, 1e-9f);
    }
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(d.direction, 0, 2);
      const float r = d.radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      const float cylinder = std::max(d.height * s[axis] - 2.f * r, 0.f);
      return std::max(3.14159265f * r * r * cylinder + 4.18879f * r * r * r, 1e-9f);
    }
  }
  return 1e-9f;
}

}  // namespace

// ---------------------------------------------------------------- poses

Pose WorldPose(const Transform& transform, int* depth, std::uintptr_t* chain) {
  const Transform* parent = transform.Parent();
  Pose local{transform.LocalPosition(), transform.LocalRotation(), transform.LocalScale()};
  if (!parent) {
    if (depth) *depth = 0;
    if (chain) *chain = 0;
    return local;
  }
  const Pose p = WorldPose(*parent, depth, chain);
  if (depth) ++*depth;
  if (chain) *chain = *chain * 1000003u + reinterpret_cast<std::uintptr_t>(parent);
  return {p.position + p.rotation * (p.scale * local.position), p.rotation * local.rotation, p.scale * local.scale};
}

void SetWorldPose(Transform& transform, const Vector3& position, const Quaternion& rotation) {
  const Transform* parent = transform.Parent();
  if (!parent) {
    transform.SetLocalPosition(position);
    transform.SetLocalRotation(rotation);
    return;
  }
  const Pose p = WorldPose(*parent);
  const Quaternion inverse = glm::inverse(p.rotation);
  Vector3 local = inverse * (position - p.position);
  for (int i = 0; i < 3; ++i)
    if (std::abs(p.scale[i]) > 1e-12f) local[i] /= p.scale[i];
  transform.SetLocalPosition(local);
  transform.SetLocalRotation(inverse * rotation);
}

// ---------------------------------------------------------------- callbacks

// Pairs for the solver: never triggers (they are tested with contactTest after the step), never two
// objects that cannot move, and only layers the collision matrix lets meet.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!a || !b) return false;
    if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
           (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
  }
};

struct PhysicsWorld::TriggerTestCallback : btCollisionWorld::ContactResultCallback {
  TriggerTestCallback(PhysicsWorld& w, int t, bool s) : world(w), trigger(t), self(w.colliders_[t].object), still(s) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!world.TriggerMayPair(trigger, object)) return false;
    // Nothing moved on either side: the contact is as it was, without asking the narrow phase.
    if (still && world.Stationary(object)) {
      world.CarryOver(trigger, object);
      return false;
    }
    return true;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0.f) return 0.f;
    const bool selfFirst = w0->getCollisionObject() == self;
    const int other = world.ColliderOfObject(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                             selfFirst ? i1 : i0);
    if (other >= 0) world.AddTriggerContact(trigger, other);
    return 0.f;
  }

  PhysicsWorld& world;
  int trigger;
  const btCollisionObject* self;
  bool still;
};

struct PhysicsWorld::OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(PhysicsWorld& w, std::uint32_t m, bool t, std::vector<Collider*>& o)
      : world(w), mask(m), triggers(t), out(o) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world.QueryMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0.f) return 0.f;
    const bool probeFirst = w0->getCollisionObject() == &world.probe_;
    const int slot = world.ColliderOfObject(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                            probeFirst ? i1 : i0);
    if (slot < 0) return 0.f;
    ColliderSlot& s = world.colliders_[slot];
    if (s.stamp == world.queryStamp_ || !world.QueryMatches(slot, mask, triggers)) return 0.f;
    s.stamp = world.queryStamp_;
    out.push_back(s.component);
    return 0.f;
  }

  PhysicsWorld& world;
  std::uint32_t mask;
  bool triggers;
  std::vector<Collider*>& out;
};

struct PhysicsWorld::RayCallback : btCollisionWorld::RayResultCallback {
  struct Hit {
    float fraction;
    int slot;
    btVector3 normal;
  };
  RayCallback(PhysicsWorld& w, std::uint32_t m, bool t, std::vector<Hit>* all)
      : world(w), mask(m), triggers(t), hits(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world.QueryMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const int slot = world.ColliderOfObject(r.m_collisionObject, index);
    if (slot < 0 || !world.QueryMatches(slot, mask, triggers)) return m_closestHitFraction;
    const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_collisionObject = r.m_collisionObject;
    if (hits) {
      hits->push_back({r.m_hitFraction, slot, normal});
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    closest = {r.m_hitFraction, slot, normal};
    return r.m_hitFraction;
  }

  PhysicsWorld& world;
  std::uint32_t mask;
  bool triggers;
  std::vector<Hit>* hits;
  Hit closest{1.f, -1, btVector3(0, 0, 0)};
};

// ---------------------------------------------------------------- world

PhysicsWorld::PhysicsWorld(PhysicsSystem& system, std::uint32_t id, Scene* ownScene)
    : system_(system), id_(id), ownScene_(ownScene) {
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     configuration_.get());
  filter_ = std::make_unique<PairFilter>();
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  // Objects that do not move keep their boxes; the ones code moves are updated where they move.
  world_->setForceUpdateAllAabbs(false);
  probe_.setCollisionShape(&probeShape_);

  const PhysicsSettings& settings = runtime().physicsSettings();
  gravity_ = settings.Gravity();
  world_->setGravity(ToBt(gravity_));
  for (int i = 0; i < 32; ++i) matrix_[i] = settings.CollisionMask(i);
}

PhysicsWorld::~PhysicsWorld() {
  for (JointSlot& j : joints_) {
    if (!j.component) continue;
    DropJoint(j);
    j.component->world_ = nullptr;
    j.component->slot_ = -1;
  }
  for (ColliderSlot& s : colliders_) {
    if (!s.component) continue;
    if (s.object) {
      world_->removeCollisionObject(s.object);
      delete s.object;
    }
    delete s.shape;
    s.component->world_ = nullptr;
    s.component->slot_ = -1;
  }
  for (BodySlot& b : bodies_) {
    if (!b.component) continue;
    world_->removeRigidBody(b.body);
    delete b.body;
    b.component->world_ = nullptr;
    b.component->slot_ = -1;
  }
  world_.reset();
  filter_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  configuration_.reset();
}

Runtime& PhysicsWorld::runtime() const { return system_.runtime(); }

int PhysicsWorld::AllocCollider() {
  if (freeCollider_ >= 0) {
    const int slot = freeCollider_;
    freeCollider_ = colliders_[slot].nextFree;
    colliders_[slot] = ColliderSlot{};
    return slot;
  }
  colliders_.emplace_back();
  return static_cast<int>(colliders_.size()) - 1;
}

int PhysicsWorld::AllocBody() {
  if (freeBody_ >= 0) {
    const int slot = freeBody_;
    freeBody_ = bodies_[slot].nextFree;
    bodies_[slot] = BodySlot{};
    return slot;
  }
  bodies_.emplace_back();
  return static_cast<int>(bodies_.size()) - 1;
}

void PhysicsWorld::MarkPending(int slot) {
  ColliderSlot& s = colliders_[slot];
  if (s.pending) return;
  s.pending = true;
  pending_.push_back(slot);
}

void PhysicsWorld::MarkDirty(int body) {
  BodySlot& b = bodies_[body];
  if (b.dirty) return;
  b.dirty = true;
  dirtyBodies_.push_back(body);
}

bool PhysicsWorld::InThisWorld(const Scene& scene) const {
  return ownScene_ ? &scene == ownScene_ : !scene.HasLocalPhysics();
}

int PhysicsWorld::LayerOf(int colliderSlot) const { return colliders_[colliderSlot].component->gameObject().Layer(); }

// ---------------------------------------------------------------- registration

void PhysicsWorld::AddCollider(Collider& collider) {
  const int slot = AllocCollider();
  ColliderSlot& s = colliders_[slot];
  s.component = &collider;
  s.serial = nextSerial++;
  collider.world_ = this;
  collider.slot_ = slot;
  collider.serial_ = s.serial;
  ++colliderCount_;
  MarkPending(slot);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
  if (collider.world_ == this && collider.slot_ >= 0) MarkPending(collider.slot_);
}

void PhysicsWorld::RemoveCollider(Collider& collider, bool notifyOwnSide, bool events) {
  const int slot = collider.slot_;
  if (collider.world_ != this || slot < 0) return;
  ColliderSlot& s = colliders_[slot];
  Ref<Rigidbody> ownBody(s.body >= 0 ? bodies_[s.body].component : nullptr);

  // The contacts this collider was part of end now.
  struct Ended {
    Ref<Collider> other;
    Ref<Rigidbody> otherBody;
  };
  std::vector<Ended> ended;
  size_t out = 0;
  for (const TriggerPair& p : triggerPairs_) {
    if (p.trigger == slot || p.other == slot) {
      const ColliderSlot& o = colliders_[p.trigger == slot ? p.other : p.trigger];
      ended.push_back({Ref<Collider>(o.component), Ref<Rigidbody>(o.body >= 0 ? bodies_[o.body].component : nullptr)});
    } else {
      triggerPairs_[out++] = p;
    }
  }
  triggerPairs_.resize(out);
  const std::uint64_t serial = s.serial;
  contactPairs_.erase(std::remove_if(contactPairs_.begin(), contactPairs_.end(),
                                     [serial](std::uint64_t key) {
                                       return (key >> 32) == serial || (key & 0xffffffffu) == serial;
                                     }),
                      contactPairs_.end());

  Detach(slot);
  if (s.shape) graveyard_.emplace_back(s.shape);
  s.shape = nullptr;
  s.component = nullptr;
  s.pending = false;
  s.nextFree = freeCollider_;
  freeCollider_ = slot;
  --colliderCount_;
  collider.world_ = nullptr;
  collider.slot_ = -1;
  if (pending_.empty() && dirtyBodies_.empty()) graveyard_.clear();

  if (!events) return;
  Ref<Collider> self(collider);
  ++dispatching_;
  for (const Ended& e : ended) {
    if (e.other && self) DeliverTrigger(e.other, e.otherBody, self, false);
    if (notifyOwnSide && e.other && self) DeliverTrigger(self, ownBody, e.other, false);
  }
  --dispatching_;
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  const int slot = AllocBody();
  BodySlot& s = bodies_[slot];
  s.component = &rb;
  rb.world_ = this;
  rb.slot_ = slot;
  ++bodyCount_;

  btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, &emptyShape_, btVector3(0.1f, 0.1f, 0.1f));
  s.body = new btRigidBody(info);
  s.body->setUserIndex(slot);
  s.body->setUserIndex2(kBody);
  const Pose pose = WorldPose(rb.transform(), &s.depth);
  const btTransform t(ToBt(pose.rotation), ToBt(pose.position));
  s.body->setWorldTransform(t);
  s.body->setInterpolationWorldTransform(t);
  s.synced = pose;
  s.builtScale = pose.scale;
  ApplySettings(s, false);
  s.body->setLinearVelocity(ToBt(rb.velocity_));
  s.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  if (rb.pendingForce_ != Vector3(0.f)) s.body->applyCentralForce(ToBt(rb.pendingForce_));
  if (rb.pendingTorque_ != Vector3(0.f)) s.body->applyTorque(ToBt(rb.pendingTorque_));
  rb.pendingForce_ = rb.pendingTorque_ = Vector3(0.f);
  AddBodyToWorld(s);
  if (rb.sleeping_ && !rb.isKinematic_) s.body->forceActivationState(ISLAND_SLEEPING);

  for (GameObject* o = rb.gameObject().Parent(); o; o = o->Parent())
    if (Rigidbody* outer = o->GetComponent<Rigidbody>(); outer && outer->world_ == this) {
      s.nested = true;
      ++nestedCount_;
      break;
    }
  MarkDirty(slot);
  if (!joints_.empty()) jointsDirty_ = true;
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true))
    if (c->world_ == this && c->slot_ >= 0) MarkPending(c->slot_);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  const int slot = rb.slot_;
  if (rb.world_ != this || slot < 0) return;
  BodySlot& s = bodies_[slot];
  rb.velocity_ = FromBt(s.body->getLinearVelocity());
  rb.angularVelocity_ = FromBt(s.body->getAngularVelocity());
  rb.sleeping_ = s.body->getActivationState() == ISLAND_SLEEPING;
  DropJointsOf(slot);
  world_->removeRigidBody(s.body);
  for (int c : s.colliders) {
    ColliderSlot& cs = colliders_[c];
    cs.body = -1;
    cs.child = -1;
    MarkPending(c);
  }
  delete s.body;
  if (s.nested) --nestedCount_;
  s = BodySlot{};
  s.nextFree = freeBody_;
  freeBody_ = slot;
  --bodyCount_;
  rb.world_ = nullptr;
  rb.slot_ = -1;
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
  if (rb.world_ != this || rb.slot_ < 0) return;
  ApplySettings(bodies_[rb.slot_], true);
}

btRigidBody* PhysicsWorld::BulletBody(const Rigidbody& rb) const {
  return rb.world_ == this && rb.slot_ >= 0 ? bodies_[rb.slot_].body : nullptr;
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& collider) const {
  if (collider.world_ != this || collider.slot_ < 0) return nullptr;
  const ColliderSlot& s = colliders_[collider.slot_];
  const int body = s.pending ? NearestBody(collider) : s.body;
  return body >= 0 ? bodies_[body].component : nullptr;
}

void PhysicsWorld::RequestMove(Rigidbody& rb, const Vector3* position, const Quaternion* rotation) {
  if (rb.world_ != this || rb.slot_ < 0) return;
  BodySlot& s = bodies_[rb.slot_];
  if (position) {
    s.hasMovePosition = true;
    s.movePosition = *position;
  }
  if (rotation) {
    s.hasMoveRotation = true;
    s.moveRotation = glm::normalize(*rotation);
  }
}

int PhysicsWorld::NearestBody(const Collider& collider) const {
  for (const GameObject* o = &collider.gameObject(); o; o = o->Parent())
    for (const auto& c : o->Components())
      if (c->Type().IsA(Rigidbody::StaticType())) {
        const auto& rb = static_cast<const Rigidbody&>(*c);
        if (rb.world_ == this && rb.slot_ >= 0) return rb.slot_;
      }
  return -1;
}

// ---------------------------------------------------------------- shapes and bodies

void PhysicsWorld::BuildShape(ColliderSlot& s, const Vector3& scale) {
  const ColliderShape& d = s.desc;
  const Vector3 a = SafeScale(scale);
  switch (d.kind) {
    case ColliderShape::Kind::Box:
      s.shape = new btBoxShape(ToBt(glm::max(d.size * 0.5f, Vector3(kMinExtent))));
      break;
    case ColliderShape::Kind::Sphere:
      s.shape = new btSphereShape(std::max(d.radius, kMinExtent));
      break;
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(d.direction, 0, 2);
      const float r = std::max(d.radius * std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]), kMinExtent);
      const float cylinder = std::max(d.height * a[axis] - 2.f * r, 0.f);
      if (axis == 0) s.shape = new btCapsuleShapeX(r, cylinder);
      else if (axis == 2) s.shape = new btCapsuleShapeZ(r, cylinder);
      else s.shape = new btCapsuleShape(r, cylinder);
      s.builtScale = scale;
      return;
    }
  }
  Rescale(s, scale);
}

void PhysicsWorld::Rescale(ColliderSlot& s, const Vector3& scale) {
  const Vector3 a = SafeScale(scale);
  s.builtScale = scale;
  switch (s.desc.kind) {
    case ColliderShape::Kind::Box: {
      // Keep the margin inside even a tiny box; the box keeps its outer size through both calls.
      const Vector3 half = glm::max(s.desc.size * 0.5f, Vector3(kMinExtent)) * a;
      auto* box = static_cast<btBoxShape*>(s.shape);
      box->setMargin(std::min(kDefaultBoxMargin, 0.1f * MinComponent(half)));
      box->setLocalScaling(ToBt(a));
      break;
    }
    case ColliderShape::Kind::Sphere: {
      const float m = MaxComponent(a);
      s.shape->setLocalScaling(btVector3(m, m, m));
      break;
    }
    case ColliderShape::Kind::Capsule: {
      // Radius and length scale by different axes, which Bullet's scaling cannot express: rebuild.
      btCollisionShape* old = s.shape;
      s.shape = nullptr;
      BuildShape(s, scale);
      graveyard_.emplace_back(old);
      if (s.object) {
        s.object->setCollisionShape(s.shape);
        if (s.object->getBroadphaseHandle())
          broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(s.object->getBroadphaseHandle(), dispatcher_.get());
      }
      break;
    }
  }
}

btTransform PhysicsWorld::OwnObjectTransform(const ColliderSlot& s, const Pose& pose) const {
  const Vector3 center = pose.position + pose.rotation * (pose.scale * s.component->Center());
  return btTransform(ToBt(pose.rotation), ToBt(center));
}

void PhysicsWorld::PlaceOwnObject(ColliderSlot& s, const Pose& pose) {
  s.movedStep = stepCounter_;
  s.object->setWorldTransform(OwnObjectTransform(s, pose));
  s.object->setInterpolationWorldTransform(s.object->getWorldTransform());
  world_->updateSingleAabb(s.object);
  s.synced = pose;
}

void PhysicsWorld::AddObject(btCollisionObject* object, int layer) {
  world_->addCollisionObject(object, Group(layer), static_cast<int>(runtime().physicsSettings().CollisionMask(layer)));
}

void PhysicsWorld::AddBodyToWorld(BodySlot& s) {
  s.layer = s.component->gameObject().Layer();
  world_->addRigidBody(s.body, Group(s.layer), static_cast<int>(runtime().physicsSettings().CollisionMask(s.layer)));
}

void PhysicsWorld::ApplySettings(BodySlot& s, bool inWorld) {
  const Rigidbody& rb = *s.component;
  btRigidBody* b = s.body;
  if (inWorld) world_->removeRigidBody(b);
  btVector3 inertia(0, 0, 0);
  int flags = b->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (rb.isKinematic_) {
    b->setMassProps(0.f, inertia);
    // Not CF_STATIC_OBJECT, which setMassProps sets: Bullet then saves the kinematic motion each step.
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    const float mass = std::max(rb.mass_, 1e-7f);
    btCollisionShape* shape = b->getCollisionShape();
    if (shape == &emptyShape_) inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
    else shape->calculateLocalInertia(mass, inertia);
    b->setMassProps(mass, inertia);
  }
  b->setCollisionFlags(flags);
  b->updateInertiaTensor();

  int bodyFlags = b->getFlags();
  if (rb.useGravity_) {
    bodyFlags &= ~BT_DISABLE_WORLD_GRAVITY;
    b->setFlags(bodyFlags);
    b->setGravity(ToBt(gravity_));
  } else {
    b->setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(btVector3(0, 0, 0));
  }
  const float dt = runtime().time().fixedDeltaTime;
  b->setDamping(Damping(rb.drag_, dt), Damping(rb.angularDrag_, dt));

  const auto c = static_cast<std::uint32_t>(rb.constraints_);
  auto free = [c](RigidbodyConstraints f) { return (c & static_cast<std::uint32_t>(f)) ? 0.f : 1.f; };
  b->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                               free(RigidbodyConstraints::FreezePositionZ)));
  b->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX), free(RigidbodyConstraints::FreezeRotationY),
                                free(RigidbodyConstraints::FreezeRotationZ)));

  if (rb.collisionDetectionMode_ != CollisionDetectionMode::Discrete) {
    b->setCcdMotionThreshold(s.boundingRadius * 0.5f);
    b->setCcdSweptSphereRadius(s.boundingRadius * 0.5f);
  } else {
    b->setCcdMotionThreshold(0.f);
    b->setCcdSweptSphereRadius(0.f);
  }
  if (inWorld) {
    AddBodyToWorld(s);
    b->activate(true);
  }
}

void PhysicsWorld::Detach(int slot) {
  ColliderSlot& s = colliders_[slot];
  if (s.object) {
    world_->removeCollisionObject(s.object);
    delete s.object;
    s.object = nullptr;
    if (s.trigger) triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), slot), triggers_.end());
  }
  if (s.body >= 0) {
    BodySlot& b = bodies_[s.body];
    b.colliders.erase(std::remove(b.colliders.begin(), b.colliders.end(), slot), b.colliders.end());
    if (!s.trigger) MarkDirty(s.body);
    s.body = -1;
    s.child = -1;
  }
}

void PhysicsWorld::Resolve(int slot) {
  ColliderSlot& s = colliders_[slot];
  if (!s.pending || !s.component) return;
  s.pending = false;
  Detach(slot);
  Collider& c = *s.component;
  std::uintptr_t chain = 0;
  const Pose pose = WorldPose(c.transform(), nullptr, &chain);
  s.chain = chain;
  s.desc = c.Shape();
  s.trigger = c.IsTrigger();
  s.layer = c.gameObject().Layer();
  if (s.shape) graveyard_.emplace_back(s.shape);
  s.shape = nullptr;
  BuildShape(s, pose.scale);

  s.body = NearestBody(c);
  if (s.body >= 0) bodies_[s.body].colliders.push_back(slot);
  if (s.body >= 0 && !s.trigger) {
    MarkDirty(s.body);
    return;
  }
  s.object = new btCollisionObject();
  s.object->setCollisionShape(s.shape);
  s.object->setUserIndex(slot);
  s.object->setUserIndex2(kCollider);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  s.object->setCollisionFlags(flags);
  s.object->setWorldTransform(OwnObjectTransform(s, pose));
  s.object->setInterpolationWorldTransform(s.object->getWorldTransform());
  s.synced = pose;
  s.movedStep = stepCounter_;
  AddObject(s.object, s.layer);
  // Asleep: nothing wakes it but code moving it, and the step does not refresh its box.
  s.object->setActivationState(ISLAND_SLEEPING);
  if (s.trigger) triggers_.push_back(slot);
}

void PhysicsWorld::RebuildBody(int slot) {
  BodySlot& s = bodies_[slot];
  s.dirty = false;
  s.sleptBefore = false;
  if (!s.component) return;
  Rigidbody& rb = *s.component;
  const Pose bp = WorldPose(rb.transform(), &s.depth);
  const Quaternion inverse = glm::inverse(bp.rotation);

  struct Child {
    int slot;
    Vector3 position;
    Quaternion rotation;
    float volume;
  };
  std::vector<Child> children;
  for (int c : s.colliders) {
    ColliderSlot& cs = colliders_[c];
    cs.child = -1;
    if (cs.trigger) continue;
    const Pose cp = WorldPose(cs.component->transform());
    if (cp.scale != cs.builtScale) Rescale(cs, cp.scale);
    const Vector3 center = cp.position + cp.rotation * (cp.scale * cs.component->Center());
    children.push_back({c, inverse * (center - bp.position), glm::normalize(inverse * cp.rotation),
                        ShapeVolume(cs.desc, cp.scale)});
  }

  btCollisionShape* shape = &emptyShape_;
  btTransform com = btTransform::getIdentity();
  std::unique_ptr<btCompoundShape> previous = std::move(s.compound);
  s.children.clear();
  s.direct = -1;
  if (children.size() == 1 && glm::length(children[0].position) < 1e-6f && std::abs(children[0].rotation.w) > 1.f - 1e-7f) {
    shape = colliders_[children[0].slot].shape;
    s.direct = children[0].slot;
    colliders_[s.direct].child = 0;
  } else if (!children.empty()) {
    Vector3 center(0.f);
    float total = 0.f;
    for (const Child& c : children) {
      center += c.position * c.volume;
      total += c.volume;
    }
    center /= total;
    s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
    for (const Child& c : children) {
      colliders_[c.slot].child = static_cast<int>(s.children.size());
      s.children.push_back(c.slot);
      s.compound->addChildShape(btTransform(ToBt(c.rotation), ToBt(c.position - center)), colliders_[c.slot].shape);
    }
    com.setOrigin(ToBt(center));
    shape = s.compound.get();
  }

  // Joint frames are relative to the body frame, which moves with the centre of mass.
  DropJointsOf(slot);
  world_->removeRigidBody(s.body);
  s.body->setCollisionShape(shape);
  s.comOffset = com;
  const btTransform bodyWorld = btTransform(ToBt(bp.rotation), ToBt(bp.position)) * com;
  s.body->setWorldTransform(bodyWorld);
  s.body->setInterpolationWorldTransform(bodyWorld);
  s.synced = bp;
  s.builtScale = bp.scale;
  btVector3 sphereCenter;
  btScalar radius = 0.5f;
  if (shape != &emptyShape_) shape->getBoundingSphere(sphereCenter, radius);
  s.boundingRadius = radius;
  ApplySettings(s, false);
  AddBodyToWorld(s);
  // What it touches may have changed with its shape.
  s.body->activate(true);
  previous.reset();
}

void PhysicsWorld::Flush() {
  if (pending_.empty() && dirtyBodies_.empty() && !jointsDirty_) {
    graveyard_.clear();
    return;
  }
  // Resolving may mark bodies dirty; rebuilding never marks colliders pending; joints come last,
  // between the bodies as they now are.
  for (size_t i = 0; i < pending_.size(); ++i) Resolve(pending_[i]);
  pending_.clear();
  for (size_t i = 0; i < dirtyBodies_.size(); ++i) RebuildBody(dirtyBodies_[i]);
  dirtyBodies_.clear();
  graveyard_.clear();
  if (jointsDirty_) BuildJoints();
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::AddJoint(CharacterJoint& joint) {
  int slot = freeJoint_;
  if (slot >= 0) {
    freeJoint_ = joints_[slot].nextFree;
    joints_[slot] = JointSlot{};
  } else {
    joints_.emplace_back();
    slot = static_cast<int>(joints_.size()) - 1;
  }
  joints_[slot].component = &joint;
  joint.world_ = this;
  joint.slot_ = slot;
  jointsDirty_ = true;
}

void PhysicsWorld::RemoveJoint(CharacterJoint& joint) {
  if (joint.world_ != this || joint.slot_ < 0) return;
  JointSlot& j = joints_[joint.slot_];
  DropJoint(j);
  j.component = nullptr;
  j.nextFree = freeJoint_;
  freeJoint_ = joint.slot_;
  joint.world_ = nullptr;
  joint.slot_ = -1;
}

void PhysicsWorld::JointChanged(CharacterJoint& joint) {
  if (joint.world_ != this || joint.slot_ < 0) return;
  DropJoint(joints_[joint.slot_]);
  jointsDirty_ = true;
}

bool PhysicsWorld::JointConnected(const CharacterJoint& joint) const {
  return joint.world_ == this && joint.slot_ >= 0 && joints_[joint.slot_].constraint != nullptr;
}

void PhysicsWorld::DropJoint(JointSlot& j) {
  if (!j.constraint) return;
  world_->removeConstraint(j.constraint);
  delete j.constraint;
  j.constraint = nullptr;
  j.bodyA = j.bodyB = -1;
}

void PhysicsWorld::DropJointsOf(int body) {
  for (JointSlot& j : joints_)
    if (j.component && j.constraint && (j.bodyA == body || j.bodyB == body)) {
      DropJoint(j);
      jointsDirty_ = true;
    }
}

void PhysicsWorld::BuildJoints() {
  jointsDirty_ = false;
  for (JointSlot& j : joints_) {
    if (!j.component || j.constraint) continue;
    CharacterJoint& joint = *j.component;
    const Rigidbody* own = joint.GetComponent<Rigidbody>();
    const Rigidbody* other = joint.connectedBody_.Get();
    // Waits until its bodies are in this world; a body joining marks the joints to be tried again.
    if (!own || own->world_ != this || own->slot_ < 0) continue;
    if (other && (other->world_ != this || other->slot_ < 0 || other == own)) continue;
    btRigidBody* a = bodies_[own->slot_].body;
    btRigidBody* b = other ? bodies_[other->slot_].body : nullptr;

    const Pose pose = WorldPose(joint.transform());
    const Vector3 anchor = pose.position + pose.rotation * (pose.scale * joint.anchor_);
    const Vector3 twist = math::Normalized(pose.rotation * joint.axis_);
    Vector3 swing = math::ProjectOnPlane(pose.rotation * joint.swingAxis_, twist);
    if (glm::length(swing) < 1e-4f) swing = math::ProjectOnPlane(std::abs(twist.y) < 0.9f ? math::Up : math::Right, twist);
    swing = glm::normalize(swing);
    const Vector3 third = glm::cross(twist, swing);
    btMatrix3x3 basis(twist.x, swing.x, third.x, twist.y, swing.y, third.y, twist.z, swing.z, third.z);
    const btTransform frame(basis, ToBt(anchor));
    const btTransform frameA = a->getWorldTransform().inverse() * frame;
    btConeTwistConstraint* c = b ? new btConeTwistConstraint(*a, *b, frameA, b->getWorldTransform().inverse() * frame)
                                 : new btConeTwistConstraint(*a, frameA);
    auto span = [](float degrees) { return std::max(std::abs(degrees), 3.f) * math::Deg2Rad; };
    c->setLimit(span(joint.swing1Limit_), span(joint.swing2Limit_),
                span(std::max(std::abs(joint.lowTwistLimit_), std::abs(joint.highTwistLimit_))));
    world_->addConstraint(c, !joint.enableCollision_);
    j.constraint = c;
    j.bodyA = own->slot_;
    j.bodyB = other ? other->slot_ : -1;
  }
}

// ---------------------------------------------------------------- the step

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
      world_->removeRigidBody(b.body);
      AddBodyToWorld(b);
    }
  for (ColliderSlot& c : colliders_)
    if (c.component && c.object) {
      world_->removeCollisionObject(c.object);
      AddObject(c.object, c.layer);
    }
}

void PhysicsWorld::SyncBodies() {
  for (size_t i = 0; i < bodies_.size(); ++i) {
    BodySlot& s = bodies_[i];
    if (!s.component) continue;
    s.sleptBefore = true;  // cleared below by anything that moves or changes it
    Rigidbody& rb = *s.component;
    GameObject& object = rb.gameObject();
    if (!InThisWorld(object.scene())) {
      migrating_.emplace_back(object);
      continue;
    }
    if (object.Layer() != s.layer) {
      world_->removeRigidBody(s.body);
      AddBodyToWorld(s);
      s.sleptBefore = false;
    }
    if (s.hasMovePosition || s.hasMoveRotation) {
      const Pose now = WorldPose(rb.transform());
      const Vector3 position = s.hasMovePosition ? s.movePosition : now.position;
      const Quaternion rotation = s.hasMoveRotation ? s.moveRotation : now.rotation;
      s.hasMovePosition = s.hasMoveRotation = false;
      SetWorldPose(rb.transform(), position, rotation);
      const btTransform target = btTransform(ToBt(rotation), ToBt(position)) * s.comOffset;
      s.body->setWorldTransform(target);
      if (!rb.isKinematic_) s.body->setInterpolationWorldTransform(target);
      s.body->activate(true);
      s.synced = WorldPose(rb.transform(), &s.depth);
    }
    const Pose pose = WorldPose(rb.transform(), &s.depth);
    if (pose.scale != s.builtScale) {
      if (s.direct >= 0) {
        Rescale(colliders_[s.direct], pose.scale);
        s.builtScale = pose.scale;
        if (s.body->getCollisionShape() != colliders_[s.direct].shape) {
          s.body->setCollisionShape(colliders_[s.direct].shape);
          broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(s.body->getBroadphaseHandle(), dispatcher_.get());
        }
        ApplySettings(s, true);
      } else if (!s.children.empty()) {
        RebuildBody(static_cast<int>(i));
      } else {
        s.builtScale = pose.scale;
      }
    }
    if (pose.position != s.synced.position || pose.rotation != s.synced.rotation) {
      // Code moved the Transform: the body goes there. A kinematic body arrives without a velocity of
      // its own (use MovePosition for one that pushes along its way).
      const btTransform target = btTransform(ToBt(pose.rotation), ToBt(pose.position)) * s.comOffset;
      s.body->setWorldTransform(target);
      s.body->setInterpolationWorldTransform(target);
      s.body->activate(true);
      world_->updateSingleAabb(s.body);
      s.synced = pose;
    }
    s.preStepVelocity = rb.isKinematic_ ? Vector3(0.f) : FromBt(s.body->getLinearVelocity());
    s.sleptBefore = s.sleptBefore && s.body->getActivationState() == ISLAND_SLEEPING;
  }
}

void PhysicsWorld::SyncOwnObjects(bool triggersOnly) {
  auto sync = [this](int slot) {
    ColliderSlot& s = colliders_[slot];
    if (!s.component || !s.object || s.pending) return;
    GameObject& object = s.component->gameObject();
    if (!InThisWorld(object.scene())) {
      migrating_.emplace_back(object);
      return;
    }
    std::uintptr_t chain = 0;
    const Pose pose = WorldPose(s.component->transform(), nullptr, &chain);
    if (chain != s.chain) {
      // Re-parented: it may belong to a body now.
      MarkPending(slot);
      return;
    }
    if (object.Layer() != s.layer) {
      s.layer = object.Layer();
      s.movedStep = stepCounter_;
      world_->removeCollisionObject(s.object);
      AddObject(s.object, s.layer);
      s.object->setActivationState(ISLAND_SLEEPING);
    }
    if (pose.scale != s.builtScale) {
      Rescale(s, pose.scale);
      PlaceOwnObject(s, pose);
    } else if (pose.position != s.synced.position || pose.rotation != s.synced.rotation) {
      PlaceOwnObject(s, pose);
    }
  };
  if (triggersOnly) {
    for (size_t i = 0; i < triggers_.size(); ++i) sync(triggers_[i]);
  } else {
    for (size_t i = 0; i < colliders_.size(); ++i) sync(static_cast<int>(i));
  }
}

void PhysicsWorld::SyncTransforms() {
  if (stepping_) return;
  Flush();
  SyncBodies();
  SyncOwnObjects(false);
  Migrate();
  Flush();
}

void PhysicsWorld::Migrate() {
  if (migrating_.empty()) return;
  std::vector<Ref<GameObject>> objects;
  objects.swap(migrating_);
  for (const Ref<GameObject>& o : objects) {
    GameObject* object = o.Get();
    if (!object) continue;
    GameObject* root = object;
    while (root->Parent()) root = root->Parent();
    system_.OnMovedToScene(*root);
  }
}

void PhysicsWorld::WriteBack() {
  writes_.clear();
  for (size_t i = 0; i < bodies_.size(); ++i) {
    const BodySlot& s = bodies_[i];
    if (!s.component || s.component->isKinematic_ || !s.body->isActive()) continue;
    btTransform t = s.body->getWorldTransform();
    t.setOrigin(t.getOrigin() - t.getBasis() * s.comOffset.getOrigin());
    writes_.push_back({s.depth, static_cast<int>(i), FromBt(t.getOrigin()), FromBt(t.getRotation())});
  }
  // A body under another body takes its local pose from where its parent has just been put.
  if (nestedCount_ > 0)
    std::stable_sort(writes_.begin(), writes_.end(), [](const Write& a, const Write& b) { return a.depth < b.depth; });
  for (const Write& w : writes_) SetWorldPose(bodies_[w.body].component->transform(), w.position, w.rotation);
  for (const Write& w : writes_) {
    BodySlot& s = bodies_[w.body];
    s.synced = WorldPose(s.component->transform(), &s.depth);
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

  if (dt > 0.f) world_->stepSimulation(dt, 0, dt);
  WriteBack();
  SyncOwnObjects(true);
  world_->updateAabbs();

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

// ---------------------------------------------------------------- contacts and events

int PhysicsWorld::ColliderOfObject(const btCollisionObject* object, int childIndex) const {
  const int slot = object->getUserIndex();
  switch (object->getUserIndex2()) {
    case kCollider: return slot;
    case kBody: {
      const BodySlot& b = bodies_[slot];
      if (b.direct >= 0) return b.direct;
      if (childIndex >= 0 && childIndex < static_cast<int>(b.children.size())) return b.children[childIndex];
      return -1;
    }
    default: return -1;
  }
}

bool PhysicsWorld::TriggerMayPair(int trigger, const btCollisionObject* object) const {
  const ColliderSlot& t = colliders_[trigger];
  const int slot = object->getUserIndex();
  switch (object->getUserIndex2()) {
    case kBody: return slot != t.body;
    case kCollider: {
      if (slot == trigger) return false;
      const ColliderSlot& o = colliders_[slot];
      if (!o.component) return false;
      // A contact needs a body on one side at least; colliders of one body never meet.
      if (t.body < 0 && o.body < 0) return false;
      if (t.body >= 0 && o.body == t.body) return false;
      return runtime().physicsSettings().Collide(LayerOf(trigger), LayerOf(slot));
    }
    default: return false;
  }
}

void PhysicsWorld::AddTriggerContact(int trigger, int other) {
  ColliderSlot& o = colliders_[other];
  if (o.stamp == queryStamp_) return;
  if (!runtime().physicsSettings().Collide(LayerOf(trigger), LayerOf(other))) return;
  o.stamp = queryStamp_;
  triggerScratch_.push_back({PairKey(colliders_[trigger].serial, o.serial), trigger, other});
}

bool PhysicsWorld::Stationary(const btCollisionObject* object) const {
  const int slot = object->getUserIndex();
  switch (object->getUserIndex2()) {
    case kBody: return bodies_[slot].sleptBefore && bodies_[slot].body->getActivationState() == ISLAND_SLEEPING;
    case kCollider: return colliders_[slot].movedStep != stepCounter_;
    default: return false;
  }
}

void PhysicsWorld::CarryOver(int trigger, const btCollisionObject* object) {
  auto first = std::lower_bound(previousByTrigger_.begin(), previousByTrigger_.end(), std::make_pair(trigger, -1));
  const int slot = object->getUserIndex();
  const bool body = object->getUserIndex2() == kBody;
  for (auto it = first; it != previousByTrigger_.end() && it->first == trigger; ++it) {
    const ColliderSlot& o = colliders_[it->second];
    if (body ? (o.body == slot && o.child >= 0) : it->second == slot) AddTriggerContact(trigger, it->second);
  }
}

void PhysicsWorld::CollectTriggerEvents() {
  triggerScratch_.clear();
  previousByTrigger_.clear();
  for (const TriggerPair& p : triggerPairs_) {
    previousByTrigger_.emplace_back(p.trigger, p.other);
    previousByTrigger_.emplace_back(p.other, p.trigger);
  }
  std::sort(previousByTrigger_.begin(), previousByTrigger_.end());
  for (size_t i = 0; i < triggers_.size(); ++i) {
    const int t = triggers_[i];
    ++queryStamp_;
    TriggerTestCallback callback(*this, t, !forceTriggerTests_ && colliders_[t].movedStep != stepCounter_);
    world_->contactTest(colliders_[t].object, callback);
  }
  forceTriggerTests_ = false;
  std::sort(triggerScratch_.begin(), triggerScratch_.end());
  triggerScratch_.erase(std::unique(triggerScratch_.begin(), triggerScratch_.end(),
                                    [](const TriggerPair& a, const TriggerPair& b) { return a.key == b.key; }),
                        triggerScratch_.end());

  auto event = [this](EventKind kind, const TriggerPair& p) {
    const ColliderSlot& a = colliders_[p.trigger];
    const ColliderSlot& b = colliders_[p.other];
    Event e{kind, Ref<Collider>(a.component), Ref<Collider>(b.component), a.serial, b.serial,
            Ref<Rigidbody>(a.body >= 0 ? bodies_[a.body].component : nullptr),
            Ref<Rigidbody>(b.body >= 0 ? bodies_[b.body].component : nullptr)};
    events_.push_back(std::move(e));
  };
  // Exits first, then entries, each in pair order.
  size_t i = 0, j = 0;
  while (i < triggerPairs_.size()) {
    if (j < triggerScratch_.size() && triggerScratch_[j].key < triggerPairs_[i].key) ++j;
    else if (j < triggerScratch_.size() && triggerScratch_[j].key == triggerPairs_[i].key) ++i, ++j;
    else event(EventKind::TriggerExit, triggerPairs_[i++]);
  }
  i = j = 0;
  while (j < triggerScratch_.size()) {
    if (i < triggerPairs_.size() && triggerPairs_[i].key < triggerScratch_[j].key) ++i;
    else if (i < triggerPairs_.size() && triggerPairs_[i].key == triggerScratch_[j].key) ++i, ++j;
    else event(EventKind::TriggerEnter, triggerScratch_[j++]);
  }
  triggerPairs_.swap(triggerScratch_);
}

void PhysicsWorld::CollectCollisionEvents() {
  // One entry per manifold: the points of a manifold belong to one pair of colliders (compound
  // bodies keep a manifold per child pair).
  manifoldRefs_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
    if (manifold->getNumContacts() == 0) continue;
    const btManifoldPoint& pt = manifold->getContactPoint(0);
    int a = ColliderOfObject(manifold->getBody0(), pt.m_index0), b = ColliderOfObject(manifold->getBody1(), pt.m_index1);
    if (a < 0 || b < 0 || a == b) continue;
    const bool swapped = colliders_[a].serial > colliders_[b].serial;
    if (swapped) std::swap(a, b);
    manifoldRefs_.push_back({PairKey(colliders_[a].serial, colliders_[b].serial), m, a, b, swapped});
  }
  std::sort(manifoldRefs_.begin(), manifoldRefs_.end());
  contactKeys_.clear();
  size_t known = 0;
  for (size_t i = 0; i < manifoldRefs_.size();) {
    const std::uint64_t key = manifoldRefs_[i].key;
    size_t end = i;
    while (end < manifoldRefs_.size() && manifoldRefs_[end].key == key) ++end;
    contactKeys_.push_back(key);
    while (known < contactPairs_.size() && contactPairs_[known] < key) ++known;
    if (known >= contactPairs_.size() || contactPairs_[known] != key) {
      const ManifoldRef& first = manifoldRefs_[i];
      const ColliderSlot& a = colliders_[first.a];
      const ColliderSlot& b = colliders_[first.b];
      Event e{EventKind::CollisionEnter, Ref<Collider>(a.component), Ref<Collider>(b.component), a.serial, b.serial,
              Ref<Rigidbody>(a.body >= 0 ? bodies_[a.body].component : nullptr),
              Ref<Rigidbody>(b.body >= 0 ? bodies_[b.body].component : nullptr)};
      e.firstContact = eventContacts_.size();
      e.velocityA = a.body >= 0 ? bodies_[a.body].preStepVelocity : Vector3(0.f);
      e.velocityB = b.body >= 0 ? bodies_[b.body].preStepVelocity : Vector3(0.f);
      for (size_t k = i; k < end; ++k) {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(manifoldRefs_[k].manifold);
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
          const btManifoldPoint& pt = manifold->getContactPoint(p);
          ContactPoint point;
          point.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
          // Bullet's normal points from the second object to the first; ours from b to a.
          point.normal = manifoldRefs_[k].swapped ? -FromBt(pt.m_normalWorldOnB) : FromBt(pt.m_normalWorldOnB);
          point.separation = pt.getDistance();
          eventContacts_.push_back(point);
        }
      }
      e.contactCount = eventContacts_.size() - e.firstContact;
      events_.push_back(std::move(e));
    }
    i = end;
  }
  contactPairs_.swap(contactKeys_);
}

namespace {

// Calls a hook on every live, enabled component of an active object, in component order; stops when
// the object or the other collider goes away meanwhile.
template <class Call>
void DeliverTo(Runtime& runtime, GameObject& target, const Ref<Collider>& other, const char* hook, Call&& call) {
  Ref<GameObject> targetRef(target);
  std::vector<Ref<Component>> components;
  components.reserve(target.Components().size());
  for (const auto& c : target.Components()) components.emplace_back(c.get());
  for (const Ref<Component>& ref : components) {
    if (!targetRef || !other || !target.ActiveInHierarchy()) return;
    Component* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    try {
      call(*c);
    } catch (const std::exception& e) {
      runtime.ReportException(*c, hook, &e);
    } catch (...) {
      runtime.ReportException(*c, hook, nullptr);
    }
  }
}

}  // namespace

void PhysicsWorld::DeliverTrigger(const Ref<Collider>& self, const Ref<Rigidbody>& selfBody, const Ref<Collider>& other,
                                  bool enter) {
  const char* hook = enter ? "OnTriggerEnter" : "OnTriggerExit";
  auto call = [&](Component& c) {
    if (enter) c.OnTriggerEnter(*other);
    else c.OnTriggerExit(*other);
  };
  if (!self || !other) return;
  GameObject* own = &self->gameObject();
  DeliverTo(runtime(), *own, other, hook, call);
  // The body's object hears about its colliders too.
  if (selfBody && self && &selfBody->gameObject() != &self->gameObject())
    DeliverTo(runtime(), selfBody->gameObject(), other, hook, call);
}

void PhysicsWorld::DeliverCollision(const Ref<Collider>& self, const Ref<Rigidbody>& selfBody,
                                    const Ref<Collider>& other, const Collision& collision) {
  auto call = [&](Component& c) { c.OnCollisionEnter(collision); };
  if (!self || !other) return;
  DeliverTo(runtime(), self->gameObject(), other, "OnCollisionEnter", call);
  if (selfBody && self && &selfBody->gameObject() != &self->gameObject())
    DeliverTo(runtime(), selfBody->gameObject(), other, "OnCollisionEnter", call);
}

void PhysicsWorld::Dispatch(std::vector<Event>& events, std::vector<ContactPoint>& contacts) {
  ++dispatching_;
  auto registered = [this](const Ref<Collider>& c, std::uint32_t serial) {
    return c && c->world_ == this && c->serial_ == serial;
  };
  for (const Event& e : events) {
    if (!e.a || !e.b) continue;
    switch (e.kind) {
      case EventKind::TriggerExit:
        DeliverTrigger(e.a, e.bodyA, e.b, false);
        DeliverTrigger(e.b, e.bodyB, e.a, false);
        break;
      case EventKind::TriggerEnter:
        // A contact that a handler ended meanwhile (by removing a collider) has already had its exit.
        if (!registered(e.a, e.serialA) || !registered(e.b, e.serialB)) break;
        DeliverTrigger(e.a, e.bodyA, e.b, true);
        if (!registered(e.a, e.serialA) || !registered(e.b, e.serialB)) break;
        DeliverTrigger(e.b, e.bodyB, e.a, true);
        break;
      case EventKind::CollisionEnter: {
        if (!registered(e.a, e.serialA) || !registered(e.b, e.serialB)) break;
        Collision collision;
        collision.collider = e.b.Get();
        collision.rigidbody = e.bodyB.Get();
        collision.relativeVelocity = e.velocityA - e.velocityB;
        for (size_t k = 0; k < e.contactCount; ++k) {
          ContactPoint p = contacts[e.firstContact + k];
          p.thisCollider = e.a.Get();
          p.otherCollider = e.b.Get();
          collision.contacts.push_back(p);
        }
        DeliverCollision(e.a, e.bodyA, e.b, collision);
        if (!registered(e.a, e.serialA) || !registered(e.b, e.serialB)) break;
        collision.collider = e.a.Get();
        collision.rigidbody = e.bodyA.Get();
        collision.relativeVelocity = e.velocityB - e.velocityA;
        for (ContactPoint& p : collision.contacts) {
          p.normal = -p.normal;
          std::swap(p.thisCollider, p.otherCollider);
        }
        DeliverCollision(e.b, e.bodyB, e.a, collision);
        break;
      }
    }
  }
  --dispatching_;
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::QueryMayMatch(const btCollisionObject* object, std::uint32_t layerMask, bool triggers) const {
  switch (object->getUserIndex2()) {
    case kBody: return true;  // its colliders are tested one by one
    case kCollider: return QueryMatches(object->getUserIndex(), layerMask, triggers);
    default: return false;
  }
}

bool PhysicsWorld::QueryMatches(int slot, std::uint32_t layerMask, bool triggers) const {
  const ColliderSlot& s = colliders_[slot];
  if (!s.component || (s.trigger && !triggers)) return false;
  return (layerMask >> (LayerOf(slot) & 31)) & 1u;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                std::uint32_t layerMask, bool triggers) {
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !(maxDistance > 0.f)) return std::nullopt;
  Flush();
  const float distance = std::min(maxDistance, kLongestRay);
  const Vector3 to = origin + direction / length * distance;
  RayCallback callback(*this, layerMask, triggers, nullptr);
  world_->rayTest(ToBt(origin), ToBt(to), callback);
  if (callback.closest.slot < 0) return std::nullopt;
  const ColliderSlot& s = colliders_[callback.closest.slot];
  RaycastHit hit;
  hit.distance = callback.closest.fraction * distance;
  hit.point = origin + direction / length * hit.distance;
  hit.normal = math::Normalized(FromBt(callback.closest.normal));
  hit.collider = s.component;
  hit.rigidbody = s.body >= 0 ? bodies_[s.body].component : nullptr;
  return hit;
}

void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                              std::uint32_t layerMask, bool triggers, std::vector<RaycastHit>& out) {
  out.clear();
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !(maxDistance > 0.f)) return;
  Flush();
  const float distance = std::min(maxDistance, kLongestRay);
  const Vector3 dir = direction / length;
  std::vector<RayCallback::Hit> hits;
  RayCallback callback(*this, layerMask, triggers, &hits);
  world_->rayTest(ToBt(origin), ToBt(origin + dir * distance), callback);
  std::stable_sort(hits.begin(), hits.end(), [this](const RayCallback::Hit& a, const RayCallback::Hit& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return colliders_[a.slot].serial < colliders_[b.slot].serial;
  });
  for (const RayCallback::Hit& h : hits) {
    const ColliderSlot& s = colliders_[h.slot];
    RaycastHit hit;
    hit.distance = h.fraction * distance;
    hit.point = origin + dir * hit.distance;
    hit.normal = math::Normalized(FromBt(h.normal));
    hit.collider = s.component;
    hit.rigidbody = s.body >= 0 ? bodies_[s.body].component : nullptr;
    out.push_back(hit);
  }
}

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask, bool triggers,
                                 std::vector<Collider*>& out) {
  out.clear();
  if (!(radius >= 0.f)) return;
  Flush();
  probeShape_.setUnscaledRadius(std::max(radius, kMinExtent));
  probe_.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  ++queryStamp_;
  OverlapCallback callback(*this, layerMask, triggers, out);
  world_->contactTest(&probe_, callback);
  std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
}

}  // namespace engine
