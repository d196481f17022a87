// Slots of bodies and colliders: components register from their enable hooks and get a slot in a
// flat vector, reused through a free list. A collider's serial (registration order across worlds) is
// the tie-breaker of every event and query order. Structural work is deferred to Flush.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <new>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {

// Registration order across every world: the tie-breaker that makes event and query order stable.
std::uint32_t nextSerial = 1;

}  // namespace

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
    dynamic_[static_cast<size_t>(slot)] = nullptr;
    return slot;
  }
  bodies_.emplace_back();
  dynamic_.push_back(nullptr);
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
  // Its collision pairs leave the contact set at the next step; serials are never reused, so a
  // stale key cannot be taken for a new pair.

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
  s.body = new (bodyPool_.Allocate()) btRigidBody(info);
  s.body->setUserIndex(slot);
  s.body->setUserIndex2(kBody);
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
  RemoveBodyFromWorld(s);
  if (s.awakeListed)
    awakeKinematic_.erase(std::remove(awakeKinematic_.begin(), awakeKinematic_.end(), slot), awakeKinematic_.end());
  for (int c : s.colliders) {
    ColliderSlot& cs = colliders_[c];
    cs.body = -1;
    cs.child = -1;
    MarkPending(c);
  }
  s.body->~btRigidBody();
  bodyPool_.Free(s.body);
  if (s.nested) --nestedCount_;
  s = BodySlot{};
  dynamic_[static_cast<size_t>(slot)] = nullptr;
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

void PhysicsWorld::WakeUp(const Rigidbody& rb) {
  if (rb.world_ == this && rb.slot_ >= 0) Wake(bodies_[rb.slot_]);
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& collider) const {
  if (collider.world_ != this || collider.slot_ < 0) return nullptr;
  // From the hierarchy as it is now: a collider moved away from its body leaves it at once, though
  // the world applies the move at the next sync.
  const int body = NearestBody(collider);
  return body >= 0 ? bodies_[body].component : nullptr;
}

void PhysicsWorld::RequestMove(Rigidbody& rb, const Vector3* position, const Quaternion* rotation) {
  if (rb.world_ != this || rb.slot_ < 0) return;
  BodySlot& s = bodies_[rb.slot_];
  QueueSync(rb.slot_);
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

}  // namespace engine
