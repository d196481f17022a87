// Shapes are built at the collider's scale where Bullet's scaling can express it (boxes, spheres) and
// rebuilt where it cannot (a capsule's radius and length scale by different axes). Bullet objects come
// from slab pools, so objects created together lie together and the step's walks stay in cache.
#include "platform/physics/BodyBuilder.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace engine {

namespace {

constexpr float kMinScale = 1e-4f;
constexpr float kDefaultBoxMargin = 0.04f;

Vector3 SafeScale(const Vector3& s) { return glm::max(glm::abs(s), Vector3(kMinScale)); }

float MaxComponent(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }
float MinComponent(const Vector3& v) { return std::min(v.x, std::min(v.y, v.z)); }

int LayerGroup(int layer) { return static_cast<int>(1u << (layer & 31)); }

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

void BodyBuilder::MarkPending(int slot) {
  ColliderSlot& s = world_.Registry().ColliderAt(slot);
  if (s.pending) return;
  s.pending = true;
  pending_.push_back(slot);
}

void BodyBuilder::MarkDirty(int body) {
  BodySlot& b = world_.Registry().BodyAt(body);
  if (b.dirty) return;
  b.dirty = true;
  dirtyBodies_.push_back(body);
}

// ---------------------------------------------------------------- shapes

void BodyBuilder::BuildShape(ColliderSlot& s, const Vector3& scale) {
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

void BodyBuilder::Rescale(ColliderSlot& s, const Vector3& scale) {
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
      Retire(old);
      if (s.object) {
        s.object->setCollisionShape(s.shape);
        if (btBroadphaseProxy* proxy = s.object->getBroadphaseHandle())
          world_.Bullet().getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy,
                                                                                          world_.Bullet().getDispatcher());
      }
      break;
    }
  }
}

// ---------------------------------------------------------------- own objects

btTransform BodyBuilder::OwnObjectTransform(const ColliderSlot& s, const Pose& pose) const {
  const Vector3 center = pose.position + pose.rotation * (pose.scale * s.component->Center());
  return btTransform(ToBt(pose.rotation), ToBt(center));
}

void BodyBuilder::PlaceOwnObject(ColliderSlot& s, const Pose& pose) {
  s.movedStep = world_.ChangeStep();
  s.object->setWorldTransform(OwnObjectTransform(s, pose));
  s.object->setInterpolationWorldTransform(s.object->getWorldTransform());
  world_.Bullet().updateSingleAabb(s.object);
  s.synced = pose;
}

void BodyBuilder::AddObject(btCollisionObject* object, int layer) {
  world_.Bullet().addCollisionObject(object, LayerGroup(layer),
                                     static_cast<int>(world_.runtime().physicsSettings().CollisionMask(layer)));
}

void BodyBuilder::GiveOwnObject(int slot, const Pose& pose) {
  ColliderSlot& s = world_.Registry().ColliderAt(slot);
  s.object = new (objectPool_.Allocate()) btCollisionObject();
  s.object->setCollisionShape(s.shape);
  s.object->setUserIndex(slot);
  s.object->setUserIndex2(ColliderRegistry::kCollider);
  s.object->setUserIndex3(static_cast<int>(s.serial));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  s.object->setCollisionFlags(flags);
  s.object->setWorldTransform(OwnObjectTransform(s, pose));
  s.object->setInterpolationWorldTransform(s.object->getWorldTransform());
  s.synced = pose;
  s.movedStep = world_.ChangeStep();
  AddObject(s.object, s.layer);
  // Asleep: nothing wakes it but code moving it, and the step does not refresh its box.
  s.object->setActivationState(ISLAND_SLEEPING);
  if (s.trigger) triggers_.push_back(slot);
  s.ownIndex = static_cast<int>(ownObjects_.size());
  ownObjects_.push_back(slot);
}

// ---------------------------------------------------------------- bodies in the Bullet world

void BodyBuilder::RemoveBodyFromWorld(BodySlot& s) {
  if (!s.inWorld) return;
  world_.Bullet().removeRigidBody(s.body);
  s.inWorld = false;
}

void BodyBuilder::AddBodyToWorld(BodySlot& s) {
  s.inWorld = true;
  s.movedStep = world_.ChangeStep();
  s.layer = s.component->gameObject().Layer();
  // Bullet puts a body with the static flag (every kinematic one) to sleep as it joins; it keeps the
  // state it had instead.
  const int state = s.body->getActivationState();
  world_.Bullet().addRigidBody(s.body, LayerGroup(s.layer),
                               static_cast<int>(world_.runtime().physicsSettings().CollisionMask(s.layer)));
  s.body->forceActivationState(state);
  world_.Sync().ListIfAwakeKinematic(s);
}

void BodyBuilder::CreateBody(int slot) {
  BodySlot& s = world_.Registry().BodyAt(slot);
  Rigidbody& rb = *s.component;
  btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, &emptyShape_, btVector3(0.1f, 0.1f, 0.1f));
  s.body = new (bodyPool_.Allocate()) btRigidBody(info);
  s.body->setUserIndex(slot);
  s.body->setUserIndex2(ColliderRegistry::kBody);
  s.body->setUserIndex3(0);  // no collider yet
  const Pose pose = WorldPose(rb.transform(), &s.depth);
  const btTransform t(ToBt(pose.rotation), ToBt(pose.position));
  s.body->setWorldTransform(t);
  s.body->setInterpolationWorldTransform(t);
  s.synced = pose;
  s.poseStamp = Transform::ChangeClock();
  s.builtScale = pose.scale;
  ApplySettings(s, false);
  s.body->setLinearVelocity(ToBt(rb.velocity_));
  s.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  if (rb.pendingForce_ != Vector3(0.f)) s.body->applyCentralForce(ToBt(rb.pendingForce_));
  if (rb.pendingTorque_ != Vector3(0.f)) s.body->applyTorque(ToBt(rb.pendingTorque_));
  rb.pendingForce_ = rb.pendingTorque_ = Vector3(0.f);
  // It joins the Bullet world at its first build (it is dirty now): removing a body from the world
  // searches Bullet's body list, so a level of thousands would otherwise load in quadratic time.
  if (rb.sleeping_ && !rb.isKinematic_) s.body->forceActivationState(ISLAND_SLEEPING);
  MarkDirty(slot);
}

void BodyBuilder::DestroyBody(int slot) {
  BodySlot& s = world_.Registry().BodyAt(slot);
  RemoveBodyFromWorld(s);
  s.body->~btRigidBody();
  bodyPool_.Free(s.body);
  s.body = nullptr;
}

// ---------------------------------------------------------------- settings

void BodyBuilder::SetMass(BodySlot& s) {
  const Rigidbody& rb = *s.component;
  btRigidBody* b = s.body;
  btVector3 inertia(0, 0, 0);
  int flags = b->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (rb.isKinematic_) {
    b->setMassProps(0.f, inertia);
    // Static as well (see PoseSync::ListIfAwakeKinematic).
    flags |= btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    const float mass = std::max(rb.mass_, 1e-7f);
    btCollisionShape* shape = b->getCollisionShape();
    if (shape == &emptyShape_) inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
    else shape->calculateLocalInertia(mass, inertia);
    b->setMassProps(mass, inertia);
  }
  b->setCollisionFlags(flags);
  b->updateInertiaTensor();
}

void BodyBuilder::SetMotionSettings(BodySlot& s) {
  const Rigidbody& rb = *s.component;
  btRigidBody* b = s.body;
  int bodyFlags = b->getFlags();
  if (rb.useGravity_) {
    bodyFlags &= ~BT_DISABLE_WORLD_GRAVITY;
    b->setFlags(bodyFlags);
    b->setGravity(ToBt(world_.Gravity()));
  } else {
    b->setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(btVector3(0, 0, 0));
  }
  const float dt = world_.runtime().time().fixedDeltaTime;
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
}

void BodyBuilder::ApplySettings(BodySlot& s, bool inWorld) {
  world_.Registry().Dynamic()[static_cast<size_t>(world_.Registry().SlotOf(s))] =
      s.component->isKinematic_ ? nullptr : s.body;
  // Bullet files a body under static or moving as it joins, so new flags take a fresh entry; until
  // the next Flush the body keeps its old one, and nothing steps in between.
  SetMass(s);
  SetMotionSettings(s);
  if (inWorld && s.inWorld) {
    Reinsert(s);
    world_.Sync().Wake(s);
  }
}

void BodyBuilder::Reinsert(BodySlot& s) {
  if (!s.inWorld || s.reinsert) return;
  s.reinsert = true;
  reinserts_.push_back(world_.Registry().SlotOf(s));
}

// All out, then all in: each removal scans Bullet's whole pair cache, which the additions fill (a
// blast lets go of thousands of fragments in one frame).
void BodyBuilder::ReinsertAll() {
  ColliderRegistry& registry = world_.Registry();
  reinserting_.clear();
  for (const int slot : reinserts_) {
    BodySlot& s = registry.BodyAt(slot);
    if (!s.reinsert) continue;  // freed since, or listed twice
    s.reinsert = false;
    if (s.dirty) continue;      // its rebuild adds it again
    RemoveBodyFromWorld(s);
    reinserting_.push_back(slot);
  }
  reinserts_.clear();
  for (const int slot : reinserting_) AddBodyToWorld(registry.BodyAt(slot));
}

// In place: taking the body out of the Bullet world and back would scan the whole pair cache twice,
// every frame for every shrinking piece. Its pairs stay; their contact points, which hold the old
// shape's surface, are cleared before the step in one pass for every rescaled body.
void BodyBuilder::Rescaled(BodySlot& s) {
  SetMass(s);
  if (!s.inWorld) return;
  world_.Bullet().updateSingleAabb(s.body);
  world_.Sync().Wake(s);
  if (s.rescaled) return;
  s.rescaled = true;
  rescaled_.push_back(world_.Registry().SlotOf(s));
}

void BodyBuilder::ClearRescaledContacts() {
  if (rescaled_.empty()) return;
  ColliderRegistry& registry = world_.Registry();
  auto rescaled = [&registry](const btCollisionObject* o) {
    return o->getUserIndex2() == ColliderRegistry::kBody && registry.BodyAt(o->getUserIndex()).rescaled;
  };
  btDispatcher& dispatcher = *world_.Bullet().getDispatcher();
  for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
    btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    if (rescaled(manifold->getBody0()) || rescaled(manifold->getBody1())) manifold->clearManifold();
  }
  for (const int body : rescaled_) registry.BodyAt(body).rescaled = false;
  rescaled_.clear();
}

// ---------------------------------------------------------------- colliders

void BodyBuilder::Detach(int slot) {
  ColliderRegistry& registry = world_.Registry();
  ColliderSlot& s = registry.ColliderAt(slot);
  if (s.object) {
    world_.Bullet().removeCollisionObject(s.object);
    s.object->~btCollisionObject();
    objectPool_.Free(s.object);
    s.object = nullptr;
    if (s.trigger) triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), slot), triggers_.end());
    // Swap-remove: the order of the own-object list carries no meaning.
    registry.ColliderAt(ownObjects_.back()).ownIndex = s.ownIndex;
    ownObjects_[static_cast<size_t>(s.ownIndex)] = ownObjects_.back();
    ownObjects_.pop_back();
    s.ownIndex = -1;
  }
  if (s.body >= 0) {
    BodySlot& b = registry.BodyAt(s.body);
    b.colliders.erase(std::remove(b.colliders.begin(), b.colliders.end(), slot), b.colliders.end());
    if (!s.trigger) MarkDirty(s.body);
    s.body = -1;
    s.child = -1;
  }
}

void BodyBuilder::Resolve(int slot) {
  ColliderRegistry& registry = world_.Registry();
  ColliderSlot& s = registry.ColliderAt(slot);
  if (!s.pending || !s.component) return;
  s.pending = false;
  Detach(slot);
  Collider& c = *s.component;
  std::uintptr_t chain = 0;
  const Pose pose = WorldPose(c.transform(), nullptr, &chain);
  s.chain = chain;
  s.poseStamp = Transform::ChangeClock();
  s.desc = c.Shape();
  s.trigger = c.IsTrigger();
  s.layer = c.gameObject().Layer();
  if (s.shape) Retire(s.shape);
  s.shape = nullptr;
  BuildShape(s, pose.scale);

  s.body = registry.NearestBody(c);
  if (s.body >= 0) registry.BodyAt(s.body).colliders.push_back(slot);
  if (s.body >= 0 && !s.trigger) {
    MarkDirty(s.body);
    return;
  }
  GiveOwnObject(slot, pose);
}

// ---------------------------------------------------------------- bodies

void BodyBuilder::CollectChildren(BodySlot& s, const Pose& bp, std::vector<Child>& children) {
  ColliderRegistry& registry = world_.Registry();
  const Quaternion inverse = glm::inverse(bp.rotation);
  const GameObject& owner = s.component->gameObject();
  children.clear();
  s.belowColliders = false;
  for (int c : s.colliders) {
    ColliderSlot& cs = registry.ColliderAt(c);
    cs.child = -1;
    if (cs.trigger) continue;
    s.belowColliders = s.belowColliders || &cs.component->gameObject() != &owner;
    const Pose cp = WorldPose(cs.component->transform());
    cs.poseStamp = Transform::ChangeClock();
    if (cp.scale != cs.builtScale) Rescale(cs, cp.scale);
    const Vector3 center = cp.position + cp.rotation * (cp.scale * cs.component->Center());
    children.push_back({c, inverse * (center - bp.position), glm::normalize(inverse * cp.rotation),
                        ShapeVolume(cs.desc, cp.scale)});
  }
}

btCollisionShape* BodyBuilder::ShapeFromChildren(BodySlot& s, const std::vector<Child>& children, btTransform& com) {
  ColliderRegistry& registry = world_.Registry();
  com = btTransform::getIdentity();
  s.children.clear();
  s.direct = -1;
  if (children.empty()) return &emptyShape_;
  if (children.size() == 1 && std::abs(children[0].rotation.w) > 1.f - 1e-7f) {
    // One unrotated collider, wherever it sits: the body frame moves to its centre and uses its shape
    // as it is. A compound of one child would cost its own algorithms in every contact test.
    s.direct = children[0].slot;
    registry.ColliderAt(s.direct).child = 0;
    com.setOrigin(ToBt(children[0].position));
    return registry.ColliderAt(s.direct).shape;
  }
  Vector3 center(0.f);
  float total = 0.f;
  for (const Child& c : children) {
    center += c.position * c.volume;
    total += c.volume;
  }
  center /= total;
  s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
  for (const Child& c : children) {
    registry.ColliderAt(c.slot).child = static_cast<int>(s.children.size());
    s.children.push_back(c.slot);
    s.compound->addChildShape(btTransform(ToBt(c.rotation), ToBt(c.position - center)), registry.ColliderAt(c.slot).shape);
  }
  com.setOrigin(ToBt(center));
  return s.compound.get();
}

void BodyBuilder::RebuildBody(int slot) {
  BodySlot& s = world_.Registry().BodyAt(slot);
  s.dirty = false;
  if (!s.component) return;
  const Pose bp = WorldPose(s.component->transform(), &s.depth);
  CollectChildren(s, bp, children_);
  // The old compound goes once the body points at its successor.
  std::unique_ptr<btCompoundShape> previous = std::move(s.compound);
  btTransform com;
  btCollisionShape* shape = ShapeFromChildren(s, children_, com);

  // Joint frames are relative to the body frame, which moves with the centre of mass.
  world_.Joints().DropJointsOf(slot);
  RemoveBodyFromWorld(s);
  s.body->setCollisionShape(shape);
  s.body->setUserIndex3(s.direct >= 0 ? static_cast<int>(world_.Registry().ColliderAt(s.direct).serial) : 0);
  if (s.belowColliders) world_.Sync().QueueSync(slot);
  s.comOffset = com;
  const btTransform bodyWorld = btTransform(ToBt(bp.rotation), ToBt(bp.position)) * com;
  s.body->setWorldTransform(bodyWorld);
  s.body->setInterpolationWorldTransform(bodyWorld);
  s.synced = bp;
  s.poseStamp = Transform::ChangeClock();
  s.builtScale = bp.scale;
  btVector3 sphereCenter;
  btScalar radius = 0.5f;
  if (shape != &emptyShape_) shape->getBoundingSphere(sphereCenter, radius);
  s.boundingRadius = radius;
  ApplySettings(s, false);
  AddBodyToWorld(s);
  if (!s.built && s.component->isKinematic_) {
    // A new kinematic body has not moved: asleep from the start (the deactivation time keeps Bullet
    // from waking it), so what comes to rest on it can sleep too. Moving it wakes it.
    s.body->setDeactivationTime(1.f);
    s.body->forceActivationState(ISLAND_SLEEPING);
  } else {
    // What it touches may have changed with its shape.
    world_.Sync().Wake(s);
  }
  s.built = true;
  previous.reset();
}

void BodyBuilder::Flush() {
  if (pending_.size() + reinserts_.size() + dirtyBodies_.size() >= kBulkChange) world_.SweepPairsAtNextStep();
  // Resolving may mark bodies dirty; rebuilding never marks colliders pending.
  for (size_t i = 0; i < pending_.size(); ++i) Resolve(pending_[i]);
  pending_.clear();
  ReinsertAll();
  for (size_t i = 0; i < dirtyBodies_.size(); ++i) RebuildBody(dirtyBodies_[i]);
  dirtyBodies_.clear();
  graveyard_.clear();
}

}  // namespace engine
