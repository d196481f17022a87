#pragma once

// Contact events between a step and the game: collision entries read from the dispatcher's manifolds
// (one per collider pair and step, only for pairs not in contact at the last step), the trigger
// tracker's exits and entries, and their delivery to the components of both sides. Handlers may
// destroy or move anything, so each delivery re-checks its Refs and whether the pair is still
// registered, and nested deliveries stack on one list of Refs, so a steady frame allocates nothing.
// Internal to src/platform/physics (it includes Bullet).

#include <cstdint>
#include <vector>

#include "platform/object/Ref.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PairKeySet.h"

class btCollisionDispatcher;

namespace engine {

class Collider;
class Component;
class PhysicsWorld;
class Rigidbody;

enum class ContactEventKind { TriggerExit, TriggerEnter, CollisionEnter };

struct ContactEvent {
  ContactEventKind kind;
  Ref<Collider> a, b;
  std::uint32_t serialA = 0, serialB = 0;
  Ref<Rigidbody> bodyA, bodyB;  // attached bodies, for the second delivery target
  size_t firstContact = 0, contactCount = 0;
  Vector3 velocityA{0.f}, velocityB{0.f};
};

// The other side of a trigger contact that ends because a collider leaves the world.
struct EndedContact {
  Ref<Collider> other;
  Ref<Rigidbody> otherBody;
};

class ContactDispatcher {
 public:
  explicit ContactDispatcher(PhysicsWorld& world) : world_(world) {}
  ContactDispatcher(const ContactDispatcher&) = delete;

  // True while events are being delivered (the world must not be stepped from a handler).
  bool Dispatching() const { return dispatching_ > 0; }

  // The step's events, collected in the order they are delivered.
  void BeginCollecting();
  std::vector<ContactEvent>& Events() { return events_; }
  void CollectCollisions(btCollisionDispatcher& dispatcher);
  void DispatchCollected();

  // Exits for the contacts a leaving collider ended: to the other sides, and to its own when notifyOwnSide.
  void DeliverExits(const std::vector<EndedContact>& ended, const Ref<Collider>& self, const Ref<Rigidbody>& selfBody,
                    bool notifyOwnSide);

 private:
  // A manifold of a pair that was not in contact at the last step.
  struct ManifoldRef {
    std::uint64_t key;
    int manifold;
    bool swapped;  // the collider registered first is the manifold's second object
    bool operator<(const ManifoldRef& o) const { return key != o.key ? key < o.key : manifold < o.manifold; }
  };

  void FindNewPairs(btCollisionDispatcher& dispatcher);
  void AddCollisionEvent(btCollisionDispatcher& dispatcher, size_t first, size_t end);
  void Dispatch(std::vector<ContactEvent>& events, std::vector<ContactPoint>& contacts);
  void DeliverCollisionEvent(const ContactEvent& e, const std::vector<ContactPoint>& contacts);
  void DeliverTrigger(const Ref<Collider>& self, const Ref<Rigidbody>& selfBody, const Ref<Collider>& other, bool enter);
  void DeliverCollision(const Ref<Collider>& self, const Ref<Rigidbody>& selfBody, const Ref<Collider>& other,
                        const Collision& collision);
  bool Registered(const Ref<Collider>& collider, std::uint32_t serial) const;

  PhysicsWorld& world_;
  std::vector<ContactEvent> events_;
  std::vector<ContactPoint> contacts_;
  PairKeySet contactPairs_, contactKeys_;  // pairs in contact at the last step, and at this one
  std::vector<ManifoldRef> manifoldRefs_;
  Collision collision_;                      // what OnCollisionEnter receives, reused
  std::vector<Ref<Component>> deliveries_;  // components being told of a contact, nested deliveries stacked
  int dispatching_ = 0;
};

}  // namespace engine
