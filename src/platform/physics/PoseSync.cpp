// A pose the sync wrote is what WorldPose reads back, so "changed" is an exact comparison, and a
// Transform chain whose change stamps are all older than the last read is skipped without reading.
#include "platform/physics/PoseSync.h"

#include <algorithm>
#include <tuple>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Scene.h"

namespace engine {

void PoseSync::QueueSync(int body) {
  BodySlot& s = world_.Registry().BodyAt(body);
  if (s.queued) return;
  s.queued = true;
  queue_.push_back(body);
}

void PoseSync::NoteBodyChanged(int slot) {
  if (slot >= 0 && static_cast<size_t>(slot) < world_.Registry().Bodies().size()) QueueSync(slot);
}

void PoseSync::NoteColliderChanged(int slot) {
  std::vector<ColliderSlot>& colliders = world_.Registry().Colliders();
  if (slot >= 0 && static_cast<size_t>(slot) < colliders.size()) colliders[static_cast<size_t>(slot)].changed = true;
}

void PoseSync::SyncBodies() {
  world_.System().CollectChanges();
  syncing_.swap(queue_);
  for (const int i : syncing_) {
    BodySlot& s = world_.Registry().BodyAt(i);
    if (!s.queued) continue;  // freed (or freed and reused) since it was queued
    s.queued = false;
    if (s.component) SyncBody(i);
  }
  syncing_.clear();
}

// Bullet's own list of moving bodies: a level's thousands of kinematic fragments are not in it.
void PoseSync::NotePreStepVelocities() {
  const btAlignedObjectArray<btRigidBody*>& moving = world_.Bullet().getNonStaticRigidBodies();
  for (int k = 0; k < moving.size(); ++k)
    if (const btRigidBody* b = moving[k]; b->isActive()) {
      BodySlot& s = world_.Registry().BodyAt(b->getUserIndex());
      s.preStepVelocity = FromBt(b->getLinearVelocity());
      s.velocityStep = world_.StepCounter();
    }
}

void PoseSync::ApplyMove(BodySlot& s) {
  Rigidbody& rb = *s.component;
  const Pose now = WorldPose(rb.transform());
  const Vector3 position = s.hasMovePosition ? s.movePosition : now.position;
  const Quaternion rotation = s.hasMoveRotation ? s.moveRotation : now.rotation;
  s.hasMovePosition = s.hasMoveRotation = false;
  SetWorldPose(rb.transform(), position, rotation);
  const btTransform target = btTransform(ToBt(rotation), ToBt(position)) * s.comOffset;
  s.body->setWorldTransform(target);
  if (!rb.isKinematic_) s.body->setInterpolationWorldTransform(target);
  Wake(s);
  s.movedStep = world_.ChangeStep();
  s.synced = WorldPose(rb.transform(), &s.depth);
}

void PoseSync::ApplyScale(int i, const Vector3& scale) {
  ColliderRegistry& registry = world_.Registry();
  BodySlot& s = registry.BodyAt(i);
  if (s.direct >= 0 && s.comOffset.getOrigin().isZero()) {
    ColliderSlot& direct = registry.ColliderAt(s.direct);
    world_.Builder().Rescale(direct, scale);
    s.builtScale = scale;
    if (s.body->getCollisionShape() != direct.shape) {
      s.body->setCollisionShape(direct.shape);
      world_.Bullet().getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(s.body->getBroadphaseHandle(),
                                                                                      world_.Bullet().getDispatcher());
    }
    world_.Builder().Rescaled(s);
  } else if (s.direct >= 0 || !s.children.empty()) {
    world_.Builder().RebuildBody(i);
  } else {
    s.builtScale = scale;
  }
}

void PoseSync::SyncBody(int i) {
  BodySlot& s = world_.Registry().BodyAt(i);
  Rigidbody& rb = *s.component;
  GameObject& object = rb.gameObject();
  if (!world_.InThisWorld(object.scene())) {
    QueueSync(i);  // looked at again until it has moved to its scene's world
    migrating_.emplace_back(object);
    return;
  }
  if (object.Layer() != s.layer) world_.Builder().Reinsert(s);
  if (s.hasMovePosition || s.hasMoveRotation) ApplyMove(s);
  // Nothing on the way to the root changed since the last sync: the pose is as it was.
  if (ChainStamp(rb.transform()) > s.poseStamp) {
    const Pose pose = WorldPose(rb.transform(), &s.depth);
    if (pose.scale != s.builtScale) ApplyScale(i, pose.scale);
    if (pose.position != s.synced.position || pose.rotation != s.synced.rotation) {
      // Code moved the Transform: the body goes there. A kinematic body arrives without a velocity of
      // its own (use MovePosition for one that pushes along its way).
      const btTransform target = btTransform(ToBt(pose.rotation), ToBt(pose.position)) * s.comOffset;
      s.body->setWorldTransform(target);
      s.body->setInterpolationWorldTransform(target);
      Wake(s);
      s.movedStep = world_.ChangeStep();
      world_.Bullet().updateSingleAabb(s.body);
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
void PoseSync::CheckBodyColliders(int body) {
  ColliderRegistry& registry = world_.Registry();
  BodySlot& s = registry.BodyAt(body);
  const GameObject& owner = s.component->gameObject();
  for (int c : s.colliders) {
    ColliderSlot& cs = registry.ColliderAt(c);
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
    if (!under || registry.NearestBody(*cs.component) != body) world_.Builder().MarkPending(c);
    else world_.Builder().MarkDirty(body);
  }
}

void PoseSync::SyncOwnObject(int slot) {
  ColliderSlot& s = world_.Registry().ColliderAt(slot);
  if (!s.changed) return;
  s.changed = false;
  if (!s.component || !s.object || s.pending) return;
  GameObject& object = s.component->gameObject();
  if (!world_.InThisWorld(object.scene())) {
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
    world_.Builder().MarkPending(slot);
    return;
  }
  if (relayer) {
    s.layer = object.Layer();
    s.movedStep = world_.ChangeStep();
    world_.Bullet().removeCollisionObject(s.object);
    world_.Builder().AddObject(s.object, s.layer);
    s.object->setActivationState(ISLAND_SLEEPING);
  }
  if (pose.scale != s.builtScale) {
    world_.Builder().Rescale(s, pose.scale);
    world_.Builder().PlaceOwnObject(s, pose);
  } else if (pose.position != s.synced.position || pose.rotation != s.synced.rotation) {
    world_.Builder().PlaceOwnObject(s, pose);
  }
}

void PoseSync::SyncOwnObjects(bool triggersOnly) {
  world_.System().CollectChanges();
  const std::vector<int>& slots = triggersOnly ? world_.Builder().Triggers() : world_.Builder().OwnObjects();
  for (size_t i = 0; i < slots.size(); ++i) SyncOwnObject(slots[i]);
}

void PoseSync::Migrate() {
  if (migrating_.empty()) return;
  std::vector<Ref<GameObject>> objects;
  objects.swap(migrating_);
  for (const Ref<GameObject>& o : objects) {
    GameObject* object = o.Get();
    if (!object) continue;
    GameObject* root = object;
    while (root->Parent()) root = root->Parent();
    world_.System().OnMovedToScene(*root);
  }
}

void PoseSync::WriteBack() {
  std::vector<BodySlot>& bodies = world_.Registry().Bodies();
  const btAlignedObjectArray<btRigidBody*>& moving = world_.Bullet().getNonStaticRigidBodies();
  writes_.clear();
  for (int k = 0; k < moving.size(); ++k) {
    const btRigidBody* b = moving[k];
    if (!b->isActive()) continue;
    const int i = b->getUserIndex();
    BodySlot& s = bodies[static_cast<size_t>(i)];
    s.activeStep = world_.StepCounter();
    btTransform t = b->getWorldTransform();
    t.setOrigin(t.getOrigin() - t.getBasis() * s.comOffset.getOrigin());
    writes_.push_back({nestedCount_ > 0 ? s.depth : 0, i, FromBt(t.getOrigin()), FromBt(t.getRotation())});
  }
  // In body order, whatever order Bullet keeps; a body under another body takes its local pose from
  // where its parent has just been put, so by depth first.
  std::sort(writes_.begin(), writes_.end(),
            [](const Write& a, const Write& b) { return std::tie(a.depth, a.body) < std::tie(b.depth, b.body); });
  for (const Write& w : writes_)
    SetWorldPose(bodies[static_cast<size_t>(w.body)].component->transform(), w.position, w.rotation);
  for (const Write& w : writes_) {
    BodySlot& s = bodies[static_cast<size_t>(w.body)];
    s.synced = WorldPose(s.component->transform(), &s.depth);
    s.poseStamp = Transform::ChangeClock();
  }
}

void PoseSync::Wake(BodySlot& s) {
  s.body->activate(true);
  ListIfAwakeKinematic(s);
}

// The step's passes over Bullet's list of moving bodies (gravity, integration, sleep) never visit the
// thousands of kinematic fragments a level holds. Bullet still saves their motion each step while
// they are awake; the sync applies Bullet's sleep rule to the ones awake itself.
void PoseSync::ListIfAwakeKinematic(BodySlot& s) {
  const int slot = world_.Registry().SlotOf(s);
  if (s.awakeListed || world_.Registry().Dynamic()[static_cast<size_t>(slot)] || !s.body->isActive()) return;
  s.awakeListed = true;
  awakeKinematic_.push_back(slot);
}

void PoseSync::Unlist(int body) {
  if (!world_.Registry().BodyAt(body).awakeListed) return;
  awakeKinematic_.erase(std::remove(awakeKinematic_.begin(), awakeKinematic_.end(), body), awakeKinematic_.end());
}

void PoseSync::SettleKinematicBodies(float dt) {
  std::vector<btRigidBody*>& dynamic = world_.Registry().Dynamic();
  size_t kept = 0;
  for (const int slot : awakeKinematic_) {
    BodySlot& s = world_.Registry().BodyAt(slot);
    if (dynamic[static_cast<size_t>(slot)]) {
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

}  // namespace engine
