// Trigger contacts. Triggers sit in the broadphase like everything else, so its pair cache holds
// every (trigger, candidate) whose boxes meet, kept up to date incrementally as things move; the
// pair filter admits only candidates a trigger may touch (a body on one side, layers the matrix lets
// meet), so nothing else ever reaches a narrow phase, and the tracker below keeps those pairs apart
// as the broadphase adds and removes them. After each step a pair is tested exactly (contactPairTest
// on the moved poses) when either side moved or changed; a pair of two still things keeps last
// step's contacts. The set of (trigger, other) contacts is then compared with the last
// step's to give exits, then entries, in pair order. The dispatcher skips these pairs: a trigger
// has no contact response, and manifolds would lag a step.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>

#include "platform/object/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace engine {

struct PhysicsWorld::TriggerTestCallback : btCollisionWorld::ContactResultCallback {
  TriggerTestCallback(PhysicsWorld& w, int t) : world(w), trigger(t), self(w.colliders_[t].object) {}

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
};

// Told of every pair the broadphase adds or removes; keeps those with a trigger on one side. An
// object's contact response is fixed while it is in the world, so a pair is recognised the same way
// when it goes as when it came.
class PhysicsWorld::TriggerPairTracker : public btOverlappingPairCallback {
 public:
  explicit TriggerPairTracker(std::vector<TriggerCandidate>& pairs) : pairs_(pairs) {}

  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (!a->hasContactResponse() || !b->hasContactResponse()) pairs_.push_back({a, b});
    return nullptr;
  }
  void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) return nullptr;
    for (TriggerCandidate& p : pairs_)
      if ((p.a == a && p.b == b) || (p.a == b && p.b == a)) {
        p = pairs_.back();
        pairs_.pop_back();
        break;
      }
    return nullptr;
  }
  // The pair cache removes a proxy's pairs one by one, through removeOverlappingPair.
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}

 private:
  std::vector<TriggerCandidate>& pairs_;
};

std::unique_ptr<btOverlappingPairCallback> PhysicsWorld::MakeTriggerPairTracker() {
  return std::make_unique<TriggerPairTracker>(triggerCandidates_);
}

// Trigger pairs are tested after the step, never by the dispatcher.
void PhysicsWorld::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!a->hasContactResponse() || !b->hasContactResponse()) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

int PhysicsWorld::TriggerOf(const btCollisionObject* object) const {
  if (object->getUserIndex2() != kCollider) return -1;
  const int slot = object->getUserIndex();
  return colliders_[slot].component && colliders_[slot].trigger ? slot : -1;
}

bool PhysicsWorld::TriggerPairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
  const int ta = TriggerOf(a), tb = TriggerOf(b);
  if (ta >= 0) return TriggerMayPair(ta, b);
  return tb >= 0 && TriggerMayPair(tb, a);
}

bool PhysicsWorld::TriggerMayPair(int trigger, const btCollisionObject* object) const {
  const ColliderSlot& t = colliders_[trigger];
  const int slot = object->getUserIndex();
  const PhysicsSettings& settings = runtime().physicsSettings();
  switch (object->getUserIndex2()) {
    case kBody: {
      if (slot == t.body) return false;
      const BodySlot& b = bodies_[slot];
      if (!b.component) return false;
      const int layer = LayerOf(trigger);
      if (b.direct >= 0) return settings.Collide(layer, LayerOf(b.direct));
      for (int c : b.children)
        if (settings.Collide(layer, LayerOf(c))) return true;
      return false;
    }
    case kCollider: {
      if (slot == trigger) return false;
      const ColliderSlot& o = colliders_[slot];
      if (!o.component) return false;
      // A contact needs a body on one side at least; colliders of one body never meet.
      if (t.body < 0 && o.body < 0) return false;
      if (t.body >= 0 && o.body == t.body) return false;
      return settings.Collide(LayerOf(trigger), LayerOf(slot));
    }
    default: return false;
  }
}

void PhysicsWorld::AddTriggerContact(int trigger, int other) {
  const ColliderSlot& o = colliders_[other];
  if (!runtime().physicsSettings().Collide(LayerOf(trigger), LayerOf(other))) return;
  // Between two triggers the one registered first speaks first, as for any other pair.
  if (o.trigger && o.object && o.serial < colliders_[trigger].serial) std::swap(trigger, other);
  triggerScratch_.push_back({PairKey(colliders_[trigger].serial, colliders_[other].serial), trigger, other});
}

bool PhysicsWorld::Stationary(const btCollisionObject* object) const {
  const int slot = object->getUserIndex();
  switch (object->getUserIndex2()) {
    case kBody: {
      // Only code moves a kinematic body; Bullet moves a dynamic one in the steps it keeps it awake.
      const BodySlot& b = bodies_[slot];
      return b.movedStep != stepCounter_ && b.activeStep != stepCounter_;
    }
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

bool PhysicsWorld::TrackerMatchesPairCache() const {
  const btBroadphasePairArray& pairs = broadphase_->getOverlappingPairCache()->getOverlappingPairArray();
  size_t withTrigger = 0;
  for (int i = 0; i < pairs.size(); ++i) {
    const auto* a = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) continue;
    ++withTrigger;
    auto same = [&](const TriggerCandidate& p) { return (p.a == a && p.b == b) || (p.a == b && p.b == a); };
    const bool tracked = std::any_of(triggerCandidates_.begin(), triggerCandidates_.end(), same);
    if (!tracked) return false;
  }
  return withTrigger == triggerCandidates_.size();
}

void PhysicsWorld::CollectTriggerEvents() {
  triggerScratch_.clear();
  previousByTrigger_.clear();
  for (const TriggerPair& p : triggerPairs_) {
    previousByTrigger_.emplace_back(p.trigger, p.other);
    previousByTrigger_.emplace_back(p.other, p.trigger);
  }
  std::sort(previousByTrigger_.begin(), previousByTrigger_.end());
  assert(TrackerMatchesPairCache());
  for (const TriggerCandidate& candidate : triggerCandidates_) {
    btCollisionObject* a = candidate.a;
    btCollisionObject* b = candidate.b;
    int trigger = TriggerOf(a);
    btCollisionObject* other = b;
    if (trigger < 0 || !TriggerMayPair(trigger, b)) {
      trigger = TriggerOf(b);
      other = a;
      if (trigger < 0 || !TriggerMayPair(trigger, a)) continue;
    }
    // Nothing moved on either side: the contact is as it was, without asking the narrow phase.
    if (!forceTriggerTests_ && colliders_[trigger].movedStep != stepCounter_ && Stationary(other)) {
      CarryOver(trigger, other);
      continue;
    }
    TriggerTestCallback callback(*this, trigger);
    world_->contactPairTest(colliders_[trigger].object, other, callback);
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
