// Why a pair of two still things keeps last step's contacts: most triggers in a level sit still among
// still bodies, and an exact test per candidate per step was most of a frame; a pair is tested again
// as soon as either side moves, is moved by code or changes shape.
#include "platform/physics/TriggerTracker.h"

#include <algorithm>
#include <cassert>

#include "platform/object/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TriggerPrefilter.h"
#include "platform/runtime/Runtime.h"

namespace engine {

struct TriggerTracker::TestCallback : btCollisionWorld::ContactResultCallback {
  TestCallback(TriggerTracker& t, int s, const btCollisionObject* o) : tracker(t), trigger(s), self(o) {}

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0.f) return 0.f;
    const bool selfFirst = w0->getCollisionObject() == self;
    const int other = tracker.world_.Registry().ColliderOfObject(
        selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(), selfFirst ? i1 : i0);
    if (other >= 0) tracker.AddContact(trigger, other);
    return 0.f;
  }

  TriggerTracker& tracker;
  int trigger;
  const btCollisionObject* self;
};

btBroadphasePair* TriggerTracker::addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
  auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
  if (a->hasContactResponse() && b->hasContactResponse()) return nullptr;
  const std::uint64_t key = ProxyPairKey(p0, p1);
  if (candidateIndex_.Find(key) >= 0) return nullptr;
  candidateIndex_.Set(key, static_cast<int>(candidates_.size()));
  candidates_.push_back({a, b, key});
  return nullptr;
}

void* TriggerTracker::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) {
  const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (a->hasContactResponse() && b->hasContactResponse()) return nullptr;
  const std::uint64_t key = ProxyPairKey(p0, p1);
  const int index = candidateIndex_.Find(key);
  if (index < 0) return nullptr;
  // Swap-remove: the order of the candidates carries no meaning (the contacts they give are sorted).
  candidateIndex_.Erase(key);
  Candidate& hole = candidates_[static_cast<size_t>(index)];
  if (&hole != &candidates_.back()) {
    hole = candidates_.back();
    candidateIndex_.Set(hole.key, index);
  }
  candidates_.pop_back();
  return nullptr;
}

void TriggerTracker::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                  const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!a->hasContactResponse() || !b->hasContactResponse()) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

int TriggerTracker::TriggerOf(const btCollisionObject* object) const {
  if (object->getUserIndex2() != ColliderRegistry::kCollider) return -1;
  const int slot = object->getUserIndex();
  const ColliderSlot& s = world_.Registry().ColliderAt(slot);
  return s.component && s.trigger ? slot : -1;
}

bool TriggerTracker::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
  const int ta = TriggerOf(a), tb = TriggerOf(b);
  if (ta >= 0) return MayPair(ta, b);
  return tb >= 0 && MayPair(tb, a);
}

bool TriggerTracker::MayPair(int trigger, const btCollisionObject* object) const {
  const ColliderRegistry& registry = world_.Registry();
  const ColliderSlot& t = registry.ColliderAt(trigger);
  const int slot = object->getUserIndex();
  const PhysicsSettings& settings = world_.runtime().physicsSettings();
  switch (object->getUserIndex2()) {
    case ColliderRegistry::kBody: {
      if (slot == t.body) return false;
      const BodySlot& b = registry.BodyAt(slot);
      if (!b.component) return false;
      const int layer = registry.LayerOf(trigger);
      if (b.direct >= 0) return settings.Collide(layer, registry.LayerOf(b.direct));
      for (int c : b.children)
        if (settings.Collide(layer, registry.LayerOf(c))) return true;
      return false;
    }
    case ColliderRegistry::kCollider: {
      if (slot == trigger) return false;
      const ColliderSlot& o = registry.ColliderAt(slot);
      if (!o.component) return false;
      // A contact needs a body on one side at least; colliders of one body never meet.
      if (t.body < 0 && o.body < 0) return false;
      if (t.body >= 0 && o.body == t.body) return false;
      return settings.Collide(registry.LayerOf(trigger), registry.LayerOf(slot));
    }
    default: return false;
  }
}

void TriggerTracker::AddContact(int trigger, int other) {
  const ColliderRegistry& registry = world_.Registry();
  const ColliderSlot& o = registry.ColliderAt(other);
  if (!world_.runtime().physicsSettings().Collide(registry.LayerOf(trigger), registry.LayerOf(other))) return;
  // Between two triggers the one registered first speaks first, as for any other pair.
  if (o.trigger && o.object && o.serial < registry.ColliderAt(trigger).serial) std::swap(trigger, other);
  scratch_.push_back(
      {ColliderRegistry::PairKey(registry.ColliderAt(trigger).serial, registry.ColliderAt(other).serial), trigger, other});
}

bool TriggerTracker::Stationary(const btCollisionObject* object) const {
  const int slot = object->getUserIndex();
  switch (object->getUserIndex2()) {
    case ColliderRegistry::kBody: {
      // Only code moves a kinematic body; Bullet moves a dynamic one in the steps it keeps it awake.
      const BodySlot& b = world_.Registry().BodyAt(slot);
      return b.movedStep != world_.StepCounter() && b.activeStep != world_.StepCounter();
    }
    case ColliderRegistry::kCollider: return world_.Registry().ColliderAt(slot).movedStep != world_.StepCounter();
    default: return false;
  }
}

bool TriggerTracker::InContact(int trigger, int other) const {
  const auto it = std::lower_bound(byCollider_.begin(), byCollider_.end(), PairRef{trigger, other, 0});
  return it != byCollider_.end() && it->slot == trigger && it->other == other &&
         pairs_[static_cast<size_t>(it->pair)].trigger >= 0;
}

// A body's contacts are those of the colliders in its shape; looked up one by one, so a trigger in
// contact with thousands costs a search per candidate, not a walk of all its contacts.
void TriggerTracker::CarryOver(int trigger, const btCollisionObject* object) {
  const ColliderRegistry& registry = world_.Registry();
  const int slot = object->getUserIndex();
  if (object->getUserIndex2() != ColliderRegistry::kBody) {
    if (InContact(trigger, slot)) AddContact(trigger, slot);
    return;
  }
  for (const int c : registry.BodyAt(slot).colliders)
    if (registry.ColliderAt(c).child >= 0 && InContact(trigger, c)) AddContact(trigger, c);
}

void TriggerTracker::IndexPairs() {
  byCollider_.clear();
  for (size_t i = 0; i < pairs_.size(); ++i) {
    byCollider_.push_back({pairs_[i].trigger, pairs_[i].other, static_cast<int>(i)});
    byCollider_.push_back({pairs_[i].other, pairs_[i].trigger, static_cast<int>(i)});
  }
  std::sort(byCollider_.begin(), byCollider_.end());
}

bool TriggerTracker::MatchesPairCache() const {
  const btBroadphasePairArray& pairs =
      world_.Bullet().getBroadphase()->getOverlappingPairCache()->getOverlappingPairArray();
  size_t withTrigger = 0;
  for (int i = 0; i < pairs.size(); ++i) {
    const auto* a = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) continue;
    ++withTrigger;
    auto same = [&](const Candidate& p) { return (p.a == a && p.b == b) || (p.a == b && p.b == a); };
    if (!std::any_of(candidates_.begin(), candidates_.end(), same)) return false;
  }
  return withTrigger == candidates_.size() && candidateIndex_.Size() == candidates_.size();
}

void TriggerTracker::TestCandidates() {
  const ColliderRegistry& registry = world_.Registry();
  for (const Candidate& candidate : candidates_) {
    int trigger = TriggerOf(candidate.a);
    btCollisionObject* other = candidate.b;
    if (trigger < 0 || !MayPair(trigger, candidate.b)) {
      trigger = TriggerOf(candidate.b);
      other = candidate.a;
      if (trigger < 0 || !MayPair(trigger, candidate.a)) continue;
    }
    // Nothing moved on either side: the contact is as it was, without asking the narrow phase.
    if (!forceTests_ && registry.ColliderAt(trigger).movedStep != world_.StepCounter() && Stationary(other)) {
      CarryOver(trigger, other);
      continue;
    }
    btCollisionObject* self = registry.ColliderAt(trigger).object;
    switch (PrefilterTriggerPair(*self, *other)) {
      case QuickOverlap::Apart: continue;
      case QuickOverlap::Touching: {
        // A shape of its own or a body's only one: the collider is the object's whatever the child.
        const int touched = registry.ColliderOfObject(other, -1);
        if (touched >= 0) AddContact(trigger, touched);
        continue;
      }
      case QuickOverlap::Unknown: break;
    }
    TestCallback callback(*this, trigger, self);
    world_.Bullet().contactPairTest(self, other, callback);
  }
  forceTests_ = false;
}

void TriggerTracker::AddEvent(std::vector<ContactEvent>& events, ContactEventKind kind, const TriggerPair& p) const {
  const ColliderRegistry& registry = world_.Registry();
  const ColliderSlot& a = registry.ColliderAt(p.trigger);
  const ColliderSlot& b = registry.ColliderAt(p.other);
  events.push_back({kind, Ref<Collider>(a.component), Ref<Collider>(b.component), a.serial, b.serial,
                    Ref<Rigidbody>(registry.BodyComponentOf(a)), Ref<Rigidbody>(registry.BodyComponentOf(b))});
}

void TriggerTracker::Collect(std::vector<ContactEvent>& events) {
  assert(MatchesPairCache());
  scratch_.clear();
  TestCandidates();  // carries over from pairs_ as the last step left them
  std::sort(scratch_.begin(), scratch_.end());
  scratch_.erase(std::unique(scratch_.begin(), scratch_.end(),
                             [](const TriggerPair& a, const TriggerPair& b) { return a.key == b.key; }),
                 scratch_.end());
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [](const TriggerPair& p) { return p.trigger < 0; }),
               pairs_.end());
  // Exits first, then entries, each in pair order.
  size_t i = 0, j = 0;
  while (i < pairs_.size()) {
    if (j < scratch_.size() && scratch_[j].key < pairs_[i].key) ++j;
    else if (j < scratch_.size() && scratch_[j].key == pairs_[i].key) ++i, ++j;
    else AddEvent(events, ContactEventKind::TriggerExit, pairs_[i++]);
  }
  i = j = 0;
  while (j < scratch_.size()) {
    if (i < pairs_.size() && pairs_[i].key < scratch_[j].key) ++i;
    else if (i < pairs_.size() && pairs_[i].key == scratch_[j].key) ++i, ++j;
    else AddEvent(events, ContactEventKind::TriggerEnter, scratch_[j++]);
  }
  pairs_.swap(scratch_);
  IndexPairs();
}

// The pairs are marked ended, not taken out: the next Collect drops them in its pass over every pair.
// Entries of a slot's earlier occupant lead only to pairs already ended.
void TriggerTracker::EndContactsOf(int slot, std::vector<EndedContact>& ended) {
  const ColliderRegistry& registry = world_.Registry();
  const auto first = std::lower_bound(byCollider_.begin(), byCollider_.end(), PairRef{slot, -1, 0});
  endedPairs_.clear();
  for (auto it = first; it != byCollider_.end() && it->slot == slot; ++it)
    if (pairs_[static_cast<size_t>(it->pair)].trigger >= 0) endedPairs_.push_back(it->pair);
  // In pair order, as the exits of a step come.
  std::sort(endedPairs_.begin(), endedPairs_.end());
  for (const int i : endedPairs_) {
    TriggerPair& p = pairs_[static_cast<size_t>(i)];
    const ColliderSlot& o = registry.ColliderAt(p.trigger == slot ? p.other : p.trigger);
    ended.push_back({Ref<Collider>(o.component), Ref<Rigidbody>(registry.BodyComponentOf(o))});
    p.trigger = -1;
  }
}

}  // namespace engine
