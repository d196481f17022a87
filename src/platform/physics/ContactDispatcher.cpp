// Collision entries cost only for new pairs: each step's pair keys go into a hash set, and only the
// keys the last step's set lacks are resolved to slots and sorted, so their entries come in pair
// order while a pile of resting bodies costs one lookup per manifold.
#include "platform/physics/ContactDispatcher.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GuardedCall.h"
#include "platform/runtime/Runtime.h"

namespace engine {

void ContactDispatcher::BeginCollecting() {
  events_.clear();
  contacts_.clear();
}

// One key per pair of colliders in contact (a compound body keeps a manifold per child pair).
void ContactDispatcher::FindNewPairs(btCollisionDispatcher& dispatcher) {
  const ColliderRegistry& registry = world_.Registry();
  contactKeys_.Clear();
  manifoldRefs_.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    if (manifold->getNumContacts() == 0) continue;
    std::uint32_t a = ColliderRegistry::ContactSerial(manifold->getBody0());
    std::uint32_t b = ColliderRegistry::ContactSerial(manifold->getBody1());
    if (a == 0 || b == 0) {
      const btManifoldPoint& pt = manifold->getContactPoint(0);
      const int sa = registry.ColliderOfObject(manifold->getBody0(), pt.m_index0);
      const int sb = registry.ColliderOfObject(manifold->getBody1(), pt.m_index1);
      if (sa < 0 || sb < 0) continue;
      a = registry.ColliderAt(sa).serial;
      b = registry.ColliderAt(sb).serial;
    }
    if (a == b) continue;
    const std::uint64_t key = ColliderRegistry::PairKey(a, b);
    contactKeys_.Insert(key);
    if (!contactPairs_.Contains(key)) manifoldRefs_.push_back({key, m, a > b});
  }
  contactPairs_.Swap(contactKeys_);
  std::sort(manifoldRefs_.begin(), manifoldRefs_.end());
}

// One entry for the manifolds [first, end) of one collider pair.
void ContactDispatcher::AddCollisionEvent(btCollisionDispatcher& dispatcher, size_t first, size_t end) {
  const ColliderRegistry& registry = world_.Registry();
  const ManifoldRef& lead = manifoldRefs_[first];
  const btPersistentManifold* leading = dispatcher.getManifoldByIndexInternal(lead.manifold);
  const btManifoldPoint& pt = leading->getContactPoint(0);
  int sa = registry.ColliderOfObject(leading->getBody0(), pt.m_index0);
  int sb = registry.ColliderOfObject(leading->getBody1(), pt.m_index1);
  if (lead.swapped) std::swap(sa, sb);
  if (sa < 0 || sb < 0) return;
  const ColliderSlot& a = registry.ColliderAt(sa);
  const ColliderSlot& b = registry.ColliderAt(sb);
  auto velocity = [&](int body) {
    // A body asleep when the step began stood still.
    if (body < 0) return Vector3(0.f);
    const BodySlot& s = registry.BodyAt(body);
    return s.velocityStep == world_.StepCounter() ? s.preStepVelocity : Vector3(0.f);
  };
  ContactEvent e{ContactEventKind::CollisionEnter, Ref<Collider>(a.component), Ref<Collider>(b.component),
                 a.serial, b.serial, Ref<Rigidbody>(registry.BodyComponentOf(a)),
                 Ref<Rigidbody>(registry.BodyComponentOf(b))};
  e.firstContact = contacts_.size();
  e.velocityA = velocity(a.body);
  e.velocityB = velocity(b.body);
  for (size_t k = first; k < end; ++k) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(manifoldRefs_[k].manifold);
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      ContactPoint contact;
      contact.point = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
      // Bullet's normal points from the second object to the first; ours from b to a.
      contact.normal = manifoldRefs_[k].swapped ? -FromBt(point.m_normalWorldOnB) : FromBt(point.m_normalWorldOnB);
      contact.separation = point.getDistance();
      contacts_.push_back(contact);
    }
  }
  e.contactCount = contacts_.size() - e.firstContact;
  events_.push_back(std::move(e));
}

void ContactDispatcher::CollectCollisions(btCollisionDispatcher& dispatcher) {
  FindNewPairs(dispatcher);
  for (size_t i = 0; i < manifoldRefs_.size();) {
    size_t end = i;
    while (end < manifoldRefs_.size() && manifoldRefs_[end].key == manifoldRefs_[i].key) ++end;
    AddCollisionEvent(dispatcher, i, end);
    i = end;
  }
}

namespace {

// Calls a hook on every live, enabled component of an active object, in component order; stops when
// the object or the other collider goes away meanwhile. The component list is snapshot as Refs on a
// stack the dispatcher keeps (a handler may deliver again, nested).
template <class Call>
void DeliverToComponents(std::vector<Ref<Component>>& stack, GameObject& target, const Ref<Collider>& other,
                         const char* hook, Call&& call) {
  Ref<GameObject> targetRef(target);
  const size_t base = stack.size();
  for (const auto& c : target.Components()) stack.emplace_back(c.get());
  const size_t end = stack.size();
  for (size_t i = base; i < end; ++i) {
    if (!targetRef || !other || !target.ActiveInHierarchy()) break;
    Component* c = stack[i].Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    GuardedCall(*c, hook, [&] { call(*c); });
  }
  stack.resize(base);
}

}  // namespace

void ContactDispatcher::DeliverTrigger(const Ref<Collider>& self, const Ref<Rigidbody>& selfBody,
                                       const Ref<Collider>& other, bool enter) {
  const char* hook = enter ? "OnTriggerEnter" : "OnTriggerExit";
  auto call = [&](Component& c) {
    if (enter) c.OnTriggerEnter(*other);
    else c.OnTriggerExit(*other);
  };
  if (!self || !other) return;
  GameObject* own = &self->gameObject();
  DeliverToComponents(deliveries_, *own, other, hook, call);
  // The body's object hears about its colliders too.
  if (selfBody && self && &selfBody->gameObject() != &self->gameObject())
    DeliverToComponents(deliveries_, selfBody->gameObject(), other, hook, call);
}

void ContactDispatcher::DeliverCollision(const Ref<Collider>& self, const Ref<Rigidbody>& selfBody,
                                         const Ref<Collider>& other, const Collision& collision) {
  auto call = [&](Component& c) { c.OnCollisionEnter(collision); };
  if (!self || !other) return;
  DeliverToComponents(deliveries_, self->gameObject(), other, "OnCollisionEnter", call);
  if (selfBody && self && &selfBody->gameObject() != &self->gameObject())
    DeliverToComponents(deliveries_, selfBody->gameObject(), other, "OnCollisionEnter", call);
}

bool ContactDispatcher::Registered(const Ref<Collider>& c, std::uint32_t serial) const {
  return c && c->world_ == &world_ && c->serial_ == serial;
}

void ContactDispatcher::DeliverCollisionEvent(const ContactEvent& e, const std::vector<ContactPoint>& contacts) {
  // One Collision reused, its contact list keeping its capacity; handlers that keep one copy it.
  Collision& collision = collision_;
  collision.contacts.clear();
  collision.collider = e.b;
  collision.rigidbody = e.bodyB;
  collision.relativeVelocity = e.velocityA - e.velocityB;
  for (size_t k = 0; k < e.contactCount; ++k) {
    ContactPoint p = contacts[e.firstContact + k];
    p.thisCollider = e.a;
    p.otherCollider = e.b;
    collision.contacts.push_back(p);
  }
  DeliverCollision(e.a, e.bodyA, e.b, collision);
  if (!Registered(e.a, e.serialA) || !Registered(e.b, e.serialB)) return;
  collision.collider = e.a;
  collision.rigidbody = e.bodyA;
  collision.relativeVelocity = e.velocityB - e.velocityA;
  for (ContactPoint& p : collision.contacts) {
    p.normal = -p.normal;
    std::swap(p.thisCollider, p.otherCollider);
  }
  DeliverCollision(e.b, e.bodyB, e.a, collision);
}

void ContactDispatcher::Dispatch(std::vector<ContactEvent>& events, std::vector<ContactPoint>& contacts) {
  ++dispatching_;
  for (const ContactEvent& e : events) {
    if (!e.a || !e.b) continue;
    switch (e.kind) {
      case ContactEventKind::TriggerExit:
        DeliverTrigger(e.a, e.bodyA, e.b, false);
        DeliverTrigger(e.b, e.bodyB, e.a, false);
        break;
      case ContactEventKind::TriggerEnter:
        // A contact that a handler ended meanwhile (by removing a collider) has already had its exit.
        if (!Registered(e.a, e.serialA) || !Registered(e.b, e.serialB)) break;
        DeliverTrigger(e.a, e.bodyA, e.b, true);
        if (!Registered(e.a, e.serialA) || !Registered(e.b, e.serialB)) break;
        DeliverTrigger(e.b, e.bodyB, e.a, true);
        break;
      case ContactEventKind::CollisionEnter:
        if (!Registered(e.a, e.serialA) || !Registered(e.b, e.serialB)) break;
        DeliverCollisionEvent(e, contacts);
        break;
    }
  }
  collision_.collider.Reset();
  collision_.rigidbody.Reset();
  collision_.contacts.clear();
  --dispatching_;
}

// The collected lists are set aside while they are delivered and handed back with their capacity.
void ContactDispatcher::DispatchCollected() {
  std::vector<ContactEvent> events;
  std::vector<ContactPoint> contacts;
  events.swap(events_);
  contacts.swap(contacts_);
  Dispatch(events, contacts);
  events.clear();
  contacts.clear();
  if (events_.empty()) events_.swap(events);
  if (contacts_.empty()) contacts_.swap(contacts);
}

void ContactDispatcher::DeliverExits(const std::vector<EndedContact>& ended, const Ref<Collider>& self,
                                     const Ref<Rigidbody>& selfBody, bool notifyOwnSide) {
  ++dispatching_;
  for (const EndedContact& e : ended) {
    if (e.other && self) DeliverTrigger(e.other, e.otherBody, self, false);
    if (notifyOwnSide && e.other && self) DeliverTrigger(self, selfBody, e.other, false);
  }
  --dispatching_;
}

}  // namespace engine
