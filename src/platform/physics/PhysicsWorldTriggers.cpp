// Trigger contacts: after each step every trigger with its own object is tested against the world
// (contactTest), and the set of (trigger, other) pairs is compared with the last step's to give exits,
// then entries, in pair order. Candidates are filtered before the narrow phase; a contact between
// two things that did not move is carried over without asking the narrow phase.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace engine {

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
}  // namespace engine
