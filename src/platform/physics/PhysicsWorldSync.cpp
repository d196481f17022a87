// Poses between the object tree and the Bullet world: before a step, what code moved goes to its
// body or collision object (and a re-parented collider is resolved again); after it, dynamic bodies
// write their poses back, parents before the bodies nested under them.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Scene.h"

namespace engine {

Pose WorldPose(const Transform& transform, int* depth, std::uintptr_t* chain) {
  // Folded from the root down, as the matrices would be; iterative, so depth costs no stack.
  constexpr int kInline = 16;
  const Transform* inlineChain[kInline];
  std::vector<const Transform*> deep;
  int count = 0;
  for (const Transform* t = &transform; t; t = t->Parent()) {
    if (count < kInline) {
      inlineChain[count] = t;
    } else {
      if (deep.empty()) deep.assign(inlineChain, inlineChain + kInline);
      deep.push_back(t);
    }
    ++count;
  }
  auto at = [&](int i) { return deep.empty() ? inlineChain[i] : deep[static_cast<size_t>(i)]; };
  const Transform* root = at(count - 1);
  Pose p{root->LocalPosition(), root->LocalRotation(), root->LocalScale()};
  std::uintptr_t hash = 0;
  for (int i = count - 2; i >= 0; --i) {
    const Transform* t = at(i);
    hash = hash * 1000003u + reinterpret_cast<std::uintptr_t>(at(i + 1));
    const Vector3 position = t->LocalPosition();
    p = {p.position + p.rotation * (p.scale * position), p.rotation * t->LocalRotation(), p.scale * t->LocalScale()};
  }
  if (depth) *depth = count - 1;
  if (chain) *chain = hash;
  return p;
}

std::uint64_t ChainStamp(const Transform& transform) {
  std::uint64_t stamp = 0;
  for (const Transform* t = &transform; t; t = t->Parent()) stamp = std::max(stamp, t->ChangeStamp());
  return stamp;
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

// Only the queued bodies are looked at: those whose Transform chain or layer changed, that were asked
// to move, or that watch colliders below them. The rest are as the last step left them.
void PhysicsWorld::SyncBodies() {
  system_.CollectChanges();
  syncing_.swap(syncQueue_);
  for (const int i : syncing_) {
    BodySlot& s = bodies_[i];
    if (!s.queued) continue;  // freed (or freed and reused) since it was queued
    s.queued = false;
    if (s.component) SyncBody(i);
  }
  syncing_.clear();
}

// For the collision events' relative velocity: a body asleep as the step begins has none.
void PhysicsWorld::NotePreStepVelocities() {
  for (size_t i = 0; i < dynamic_.size(); ++i)
    if (const btRigidBody* b = dynamic_[i]; b && b->isActive()) {
      bodies_[i].preStepVelocity = FromBt(b->getLinearVelocity());
      bodies_[i].velocityStep = stepCounter_;
    }
}

void PhysicsWorld::SyncBody(int i) {
  BodySlot& s = bodies_[i];
  Rigidbody& rb = *s.component;
  GameObject& object = rb.gameObject();
  if (!InThisWorld(object.scene())) {
    QueueSync(i);  // looked at again until it has moved to its scene's world
    migrating_.emplace_back(object);
    return;
  }
  if (object.Layer() != s.layer && s.inWorld) {
    RemoveBodyFromWorld(s);
    AddBodyToWorld(s);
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
    Wake(s);
    s.movedStep = ChangeStep();
    s.synced = WorldPose(rb.transform(), &s.depth);
  }
  // Nothing on the way to the root changed since the last sync: the pose is as it was.
  if (ChainStamp(rb.transform()) > s.poseStamp) {
    const Pose pose = WorldPose(rb.transform(), &s.depth);
    if (pose.scale != s.builtScale) {
      if (s.direct >= 0 && s.comOffset.getOrigin().isZero()) {
        Rescale(colliders_[s.direct], pose.scale);
        s.builtScale = pose.scale;
        if (s.body->getCollisionShape() != colliders_[s.direct].shape) {
          s.body->setCollisionShape(colliders_[s.direct].shape);
          broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(s.body->getBroadphaseHandle(), dispatcher_.get());
        }
        ApplySettings(s, true);
      } else if (s.direct >= 0 || !s.children.empty()) {
        RebuildBody(i);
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
      Wake(s);
      s.movedStep = ChangeStep();
      world_->updateSingleAabb(s.body);
      s.synced = pose;
    }
    s.poseStamp = Transform::ChangeClock();
  }
  if (s.belowColliders) {
    CheckBodyColliders(i);
    QueueSync(i);  // their Transforms are not its own: watched every step
  }
}

// Colliders below the body's own object: one moved out from under the body (or under a nearer body)
// is resolved again; one that moved within it reshapes the body.
void PhysicsWorld::CheckBodyColliders(int body) {
  BodySlot& s = bodies_[body];
  const GameObject& owner = s.component->gameObject();
  for (int c : s.colliders) {
    ColliderSlot& cs = colliders_[c];
    if (cs.pending || cs.object || &cs.component->gameObject() == &owner) continue;
    std::uint64_t stamp = 0;
    bool under = false;
    for (const GameObject* o = &cs.component->gameObject(); o; o = o->Parent()) {
      if (o == &owner) {
        under = true;
        break;
      }
      stamp = std::max(stamp, o->transform().ChangeStamp());
    }
    if (under && stamp <= cs.poseStamp) continue;
    cs.poseStamp = Transform::ChangeClock();
    if (!under || NearestBody(*cs.component) != body) MarkPending(c);
    else MarkDirty(body);
  }
}

void PhysicsWorld::SyncOwnObjects(bool triggersOnly) {
  auto sync = [this](int slot) {
    ColliderSlot& s = colliders_[slot];
    if (!s.changed) return;
    s.changed = false;
    if (!s.component || !s.object || s.pending) return;
    GameObject& object = s.component->gameObject();
    if (!InThisWorld(object.scene())) {
      s.changed = true;
      migrating_.emplace_back(object);
      return;
    }
    const bool relayer = object.Layer() != s.layer;
    if (!relayer && ChainStamp(s.component->transform()) <= s.poseStamp) return;
    s.poseStamp = Transform::ChangeClock();
    std::uintptr_t chain = 0;
    const Pose pose = WorldPose(s.component->transform(), nullptr, &chain);
    if (chain != s.chain) {
      // Re-parented: it may belong to a body now.
      MarkPending(slot);
      return;
    }
    if (relayer) {
      s.layer = object.Layer();
      s.movedStep = ChangeStep();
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
  system_.CollectChanges();
  if (triggersOnly) {
    for (size_t i = 0; i < triggers_.size(); ++i) sync(triggers_[i]);
  } else {
    for (size_t i = 0; i < ownObjects_.size(); ++i) sync(ownObjects_[i]);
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
    if (!dynamic_[i] || !dynamic_[i]->isActive()) continue;
    const BodySlot& s = bodies_[i];
    bodies_[i].activeStep = stepCounter_;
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
    s.poseStamp = Transform::ChangeClock();
  }
}

}  // namespace engine
