// Shapes and bodies: a collider becomes a Bullet shape; a body's colliders become one shape (the
// collider's own when it sits at the body's origin, else a compound around the centre of mass); a
// static collider or a trigger gets a collision object of its own. Flush applies what registration
// deferred, in the order colliders, bodies, joints.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace engine {

namespace {

constexpr float kMinScale = 1e-4f;
constexpr float kDefaultBoxMargin = 0.04f;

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
  s.movedStep = ChangeStep();
  s.object->setWorldTransform(OwnObjectTransform(s, pose));
  s.object->setInterpolationWorldTransform(s.object->getWorldTransform());
  world_->updateSingleAabb(s.object);
  s.synced = pose;
}

void PhysicsWorld::AddObject(btCollisionObject* object, int layer) {
  world_->addCollisionObject(object, Group(layer), static_cast<int>(runtime().physicsSettings().CollisionMask(layer)));
}

void PhysicsWorld::RemoveBodyFromWorld(BodySlot& s) {
  if (!s.inWorld) return;
  world_->removeRigidBody(s.body);
  s.inWorld = false;
}

void PhysicsWorld::AddBodyToWorld(BodySlot& s) {
  s.inWorld = true;
  s.movedStep = ChangeStep();
  s.layer = s.component->gameObject().Layer();
  // Bullet puts a body with the static flag (every kinematic one) to sleep as it joins; it keeps the
  // state it had instead.
  const int state = s.body->getActivationState();
  world_->addRigidBody(s.body, Group(s.layer), static_cast<int>(runtime().physicsSettings().CollisionMask(s.layer)));
  s.body->forceActivationState(state);
  ListIfAwakeKinematic(s);
}

void PhysicsWorld::Wake(BodySlot& s) {
  s.body->activate(true);
  ListIfAwakeKinematic(s);
}

// A kinematic body carries the static flag, which keeps it out of Bullet's list of moving bodies:
// the step's passes over that list (gravity, integration, sleep) never visit the thousands of
// fragments a level holds. Bullet still saves its motion each step while it is awake; the world
// applies Bullet's sleep rule to the ones awake itself.
void PhysicsWorld::ListIfAwakeKinematic(BodySlot& s) {
  const int slot = static_cast<int>(&s - bodies_.data());
  if (s.awakeListed || dynamic_[static_cast<size_t>(slot)] || !s.body->isActive()) return;
  s.awakeListed = true;
  awakeKinematic_.push_back(slot);
}

void PhysicsWorld::SettleKinematicBodies(float dt) {
  size_t kept = 0;
  for (const int slot : awakeKinematic_) {
    BodySlot& s = bodies_[slot];
    if (dynamic_[static_cast<size_t>(slot)]) {
      s.awakeListed = false;
      continue;
    }
    btRigidBody* b = s.body;
    b->updateDeactivation(dt);
    if (b->wantsSleeping()) b->setActivationState(ISLAND_SLEEPING);
    else if (b->getActivationState() != DISABLE_DEACTIVATION) b->setActivationState(ACTIVE_TAG);
    if (!b->isActive()) {
      s.awakeListed = false;
      continue;
    }
    awakeKinematic_[kept++] = slot;
  }
  awakeKinematic_.resize(kept);
}

void PhysicsWorld::ApplySettings(BodySlot& s, bool inWorld) {
  const Rigidbody& rb = *s.component;
  btRigidBody* b = s.body;
  dynamic_[static_cast<size_t>(&s - bodies_.data())] = rb.isKinematic_ ? nullptr : s.body;
  inWorld = inWorld && s.inWorld;
  RemoveBodyFromWorld(s);
  btVector3 inertia(0, 0, 0);
  int flags = b->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (rb.isKinematic_) {
    b->setMassProps(0.f, inertia);
    // Static as well (see ListIfAwakeKinematic).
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
    Wake(s);
  }
}

void PhysicsWorld::Detach(int slot) {
  ColliderSlot& s = colliders_[slot];
  if (s.object) {
    world_->removeCollisionObject(s.object);
    s.object->~btCollisionObject();
    objectPool_.Free(s.object);
    s.object = nullptr;
    if (s.trigger) triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), slot), triggers_.end());
    // Swap-remove: the order of the own-object list carries no meaning.
    colliders_[ownObjects_.back()].ownIndex = s.ownIndex;
    ownObjects_[static_cast<size_t>(s.ownIndex)] = ownObjects_.back();
    ownObjects_.pop_back();
    s.ownIndex = -1;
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
  s.poseStamp = Transform::ChangeClock();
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
  s.object = new (objectPool_.Allocate()) btCollisionObject();
  s.object->setCollisionShape(s.shape);
  s.object->setUserIndex(slot);
  s.object->setUserIndex2(kCollider);
  s.object->setUserIndex3(static_cast<int>(s.serial));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  s.object->setCollisionFlags(flags);
  s.object->setWorldTransform(OwnObjectTransform(s, pose));
  s.object->setInterpolationWorldTransform(s.object->getWorldTransform());
  s.synced = pose;
  s.movedStep = ChangeStep();
  AddObject(s.object, s.layer);
  // Asleep: nothing wakes it but code moving it, and the step does not refresh its box.
  s.object->setActivationState(ISLAND_SLEEPING);
  if (s.trigger) triggers_.push_back(slot);
  s.ownIndex = static_cast<int>(ownObjects_.size());
  ownObjects_.push_back(slot);
}

void PhysicsWorld::RebuildBody(int slot) {
  BodySlot& s = bodies_[slot];
  s.dirty = false;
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
  s.belowColliders = false;
  for (int c : s.colliders) {
    ColliderSlot& cs = colliders_[c];
    cs.child = -1;
    if (cs.trigger) continue;
    s.belowColliders = s.belowColliders || &cs.component->gameObject() != &rb.gameObject();
    const Pose cp = WorldPose(cs.component->transform());
    cs.poseStamp = Transform::ChangeClock();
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
  if (children.size() == 1 && std::abs(children[0].rotation.w) > 1.f - 1e-7f) {
    // One unrotated collider, wherever it sits: the body frame moves to its centre and uses its shape
    // as it is. A compound of one child would cost its own algorithms in every contact test.
    shape = colliders_[children[0].slot].shape;
    s.direct = children[0].slot;
    colliders_[s.direct].child = 0;
    com.setOrigin(ToBt(children[0].position));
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
  RemoveBodyFromWorld(s);
  s.body->setCollisionShape(shape);
  s.body->setUserIndex3(s.direct >= 0 ? static_cast<int>(colliders_[s.direct].serial) : 0);
  if (s.belowColliders) QueueSync(slot);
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
    Wake(s);
  }
  s.built = true;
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

}  // namespace engine
