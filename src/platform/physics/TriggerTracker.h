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
    int trigger;  // collider slots
    int other;
    bool operator<(const TriggerPair& o) const { return key < o.key; }
  };
  // A broadphase pair with a trigger on one side, as the broadphase holds it.
  struct Candidate {
    btCollisionObject* a;
    btCollisionObject* b;
  };
  struct TestCallback;

  // The collider slot of a trigger with its own object, or -1.
  int TriggerOf(const btCollisionObject* object) const;
  bool MayPair(int trigger, const btCollisionObject* object) const;
  void AddContact(int trigger, int other);
  // Neither moved nor changed since the last step, so its trigger contacts are as they were.
  bool Stationary(const btCollisionObject* object) const;
  void CarryOver(int trigger, const btCollisionObject* object);
  void TestCandidates();
  void AddEvent(std::vector<ContactEvent>& events, ContactEventKind kind, const TriggerPair& pair) const;
  // Checked in builds with assertions: the tracker holds exactly the pair cache's trigger pairs.
  bool MatchesPairCache() const;

  PhysicsWorld& world_;
  std::vector<Candidate> candidates_;
  std::vector<TriggerPair> pairs_, scratch_;  // contacts at the last step, and at this one
  std::vector<std::pair<int, int>> previous_;  // (trigger, other) of the last step, both ways
  bool forceTests_ = false;
};

}  // namespace engine
