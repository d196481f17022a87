#pragma once

// Trigger contacts. Triggers sit in the broadphase like everything else, so its pair cache holds
// every (trigger, candidate) whose boxes meet, kept up to date incrementally as things move; the pair
// filter admits only candidates a trigger may touch (a body on one side, layers the matrix lets meet),
// so nothing else ever reaches a narrow phase, and the tracker keeps those pairs apart as the
// broadphase adds and removes them. After each step a pair is tested exactly (contactPairTest on the
// moved poses) when either side moved or changed; a pair of two still things keeps last step's
// contacts. The set of (trigger, other) contacts is then compared with the last step's to give exits,
// then entries, in pair order. The dispatcher skips these pairs: a trigger has no contact response,
// and manifolds would lag a step. Internal to src/platform/physics (it includes Bullet).

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/physics/ContactDispatcher.h"
#include "platform/physics/PairIndex.h"

namespace engine {

class PhysicsWorld;

class TriggerTracker : public btOverlappingPairCallback {
 public:
  explicit TriggerTracker(PhysicsWorld& world) : world_(world) {}
  TriggerTracker(const TriggerTracker&) = delete;

  // Told of every pair the broadphase adds or removes; keeps those with a trigger on one side. An
  // object's contact response is fixed while it is in the world, so a pair is recognised the same way
  // when it goes as when it came.
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
  void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override;
  // The pair cache removes a proxy's pairs one by one, through removeOverlappingPair.
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}

  // The broadphase filter's question for a pair with a trigger on one side at least.
  bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
  // The dispatcher's near callback: trigger pairs are tested after the step, never by the dispatcher.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

  // After a step: the contacts as they are now, and their exits, then entries, appended to events.
  void Collect(std::vector<ContactEvent>& events);
  // A collider leaves the world: the contacts it was part of end now; their other sides go to ended.
  void EndContactsOf(int collider, std::vector<EndedContact>& ended);
  // The collision matrix changed: every pair is tested at the next step.
  void ForceTests() { forceTests_ = true; }

 private:
  struct TriggerPair {
    std::uint64_t key;
    int trigger;  // collider slots; -1: ended by a collider leaving, its exits delivered
    int other;
    bool operator<(const TriggerPair& o) const { return key < o.key; }
  };
  // A contact of the last step seen from one side: the pairs of a collider are found by binary search.
  struct PairRef {
    int slot;
    int other;
    int pair;  // its index in pairs_
    bool operator<(const PairRef& o) const { return slot != o.slot ? slot < o.slot : other < o.other; }
  };
  // A broadphase pair with a trigger on one side, as the broadphase holds it.
  struct Candidate {
    btCollisionObject* a;
    btCollisionObject* b;
    std::uint64_t key;  // ProxyPairKey
  };
  struct TestCallback;

  // The collider slot of a trigger with its own object, or -1.
  int TriggerOf(const btCollisionObject* object) const;
  bool MayPair(int trigger, const btCollisionObject* object) const;
  void AddContact(int trigger, int other);
  // Neither moved nor changed since the last step, so its trigger contacts are as they were.
  bool Stationary(const btCollisionObject* object) const;
  void CarryOver(int trigger, const btCollisionObject* object);
  // Whether (trigger, other) was in contact at the last step and has not ended since.
  bool InContact(int trigger, int other) const;
  void TestCandidates();
  void IndexPairs();
  void AddEvent(std::vector<ContactEvent>& events, ContactEventKind kind, const TriggerPair& pair) const;
  // Checked in builds with assertions: the tracker holds exactly the pair cache's trigger pairs.
  bool MatchesPairCache() const;
  // The broadphase's proxy ids are unique among live proxies, so they name a pair the same way when
  // it goes as when it came.
  static std::uint64_t ProxyPairKey(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) {
    const auto a = static_cast<std::uint32_t>(p0->getUid()), b = static_cast<std::uint32_t>(p1->getUid());
    return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
  }

  PhysicsWorld& world_;
  std::vector<Candidate> candidates_;
  PairIndex candidateIndex_;  // a candidate's place in candidates_, by its proxies: removal in constant time
  std::vector<TriggerPair> pairs_, scratch_;  // contacts at the last step (in key order), and at this one
  std::vector<PairRef> byCollider_;           // pairs_ seen from both sides, in slot order
  std::vector<int> endedPairs_;               // reused by EndContactsOf
  bool forceTests_ = false;
};

}  // namespace engine
