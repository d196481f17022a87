// Collision entries from the dispatcher's manifolds (one per collider pair and step), and the
// dispatch of every collected event to the components of both sides. Handlers may destroy or move
// anything, so each delivery re-checks its Refs and whether the pair is still registered.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/GuardedCall.h"
#include "platform/runtime/Runtime.h"

namespace engine {

void PhysicsWorld::CollectCollisionEvents() {
  // One key per pair of colliders in contact (a compound body keeps a manifold per child pair). Most
  // pairs were in contact at the last step too: only the ones that were not are resolved to slots
  // and sorted, so their entries come in pair order.
  contactKeys_.Clear();
  manifoldRefs_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
    if (manifold->getNumContacts() == 0) continue;
    std::uint32_t a = ContactSerial(manifold->getBody0()), b = ContactSerial(manifold->getBody1());
    if (a == 0 || b == 0) {
      const btManifoldPoint& pt = manifold->getContactPoint(0);
      const int sa = ColliderOfObject(manifold->getBody0(), pt.m_index0);
      const int sb = ColliderOfObject(manifold->getBody1(), pt.m_index1);
      if (sa < 0 || sb < 0) continue;
      a = colliders_[sa].serial;
      b = colliders_[sb].serial;
    }
    if (a == b) continue;
    const std::uint64_t key = PairKey(a, b);
    contactKeys_.Insert(key);
    if (!contactPairs_.Contains(key)) manifoldRefs_.push_back({key, m, a > b});
  }
  contactPairs_.Swap(contactKeys_);
  std::sort(manifoldRefs_.begin(), manifoldRefs_.end());

  for (size_t i = 0; i < manifoldRefs_.size();) {
    const std::uint64_t key = manifoldRefs_[i].key;
    size_t end = i;
    while (end < manifoldRefs_.size() && manifoldRefs_[end].key == key) ++end;
    const ManifoldRef& first = manifoldRefs_[i];
    const btPersistentManifold* lead = dispatcher_->getManifoldByIndexInternal(first.manifold);
    const btManifoldPoint& pt = lead->getContactPoint(0);
    int sa = ColliderOfObject(lead->getBody0(), pt.m_index0), sb = ColliderOfObject(lead->getBody1(), pt.m_index1);
    if (first.swapped) std::swap(sa, sb);
    if (sa < 0 || sb < 0) {
      i = end;
      continue;
    }
    const ColliderSlot& a = colliders_[sa];
    const ColliderSlot& b = colliders_[sb];
    auto velocity = [this](int body) {
      // A body asleep when the step began stood still.
      return body >= 0 && bodies_[body].velocityStep == stepCounter_ ? bodies_[body].preStepVelocity : Vector3(0.f);
    };
    Event e{EventKind::CollisionEnter, Ref<Collider>(a.component), Ref<Collider>(b.component), a.serial, b.serial,
            Ref<Rigidbody>(a.body >= 0 ? bodies_[a.body].component : nullptr),
            Ref<Rigidbody>(b.body >= 0 ? bodies_[b.body].component : nullptr)};
    e.firstContact = eventContacts_.size();
    e.velocityA = velocity(a.body);
    e.velocityB = velocity(b.body);
    for (size_t k = i; k < end; ++k) {
      const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(manifoldRefs_[k].manifold);
      for (int p = 0; p < manifold->getNumContacts(); ++p) {
        const btManifoldPoint& point = manifold->getContactPoint(p);
        ContactPoint contact;
        contact.point = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
        // Bullet's normal points from the second object to the first; ours from b to a.
        contact.normal = manifoldRefs_[k].swapped ? -FromBt(point.m_normalWorldOnB) : FromBt(point.m_normalWorldOnB);
        contact.separation = point.getDistance();
        eventContacts_.push_back(contact);
      }
    }
    e.contactCount = eventContacts_.size() - e.firstContact;
    events_.push_back(std::move(e));
    i = end;
  }
}

namespace {

// Calls a hook on every live, enabled component of an active object, in component order; stops when
// the object or the other collider goes away meanwhile. The component list is snapshot as Refs on a
// stack the world keeps (a handler may deliver again, nested), so a steady frame allocates nothing.
template <class Call>
void DeliverTo(std::vector<Ref<Component>>& stack, GameObject& target, const Ref<Collider>& other,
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

void PhysicsWorld::DeliverTrigger(const Ref<Collider>& self, const Ref<Rigidbody>& selfBody, const Ref<Collider>& other,
                                  bool enter) {
  const char* hook = enter ? "OnTriggerEnter" : "OnTriggerExit";
  auto call = [&](Component& c) {
    if (enter) c.OnTriggerEnter(*other);
    else c.OnTriggerExit(*other);
  };
  if (!self || !other) return;
  GameObject* own = &self->gameObject();
  DeliverTo(deliveries_, *own, other, hook, call);
  // The body's object hears about its colliders too.
  if (selfBody && self && &selfBody->gameObject() != &self->gameObject())
    DeliverTo(deliveries_, selfBody->gameObject(), other, hook, call);
}

void PhysicsWorld::DeliverCollision(const Ref<Collider>& self, const Ref<Rigidbody>& selfBody,
                                    const Ref<Collider>& other, const Collision& collision) {
  auto call = [&](Component& c) { c.OnCollisionEnter(collision); };
  if (!self || !other) return;
  DeliverTo(deliveries_, self->gameObject(), other, "OnCollisionEnter", call);
  if (selfBody && self && &selfBody->gameObject() != &self->gameObject())
    DeliverTo(deliveries_, selfBody->gameObject(), other, "OnCollisionEnter", call);
}

void PhysicsWorld::Dispatch(std::vector<Event>& events, std::vector<ContactPoint>& contacts) {
  ++dispatching_;
  auto registered = [this](const Ref<Collider>& c, std::uint32_t serial) {
    return c && c->world_ == this && c->serial_ == serial;
  };
  for (const Event& e : events) {
    if (!e.a || !e.b) continue;
    switch (e.kind) {
      case EventKind::TriggerExit:
        DeliverTrigger(e.a, e.bodyA, e.b, false);
        DeliverTrigger(e.b, e.bodyB, e.a, false);
        break;
      case EventKind::TriggerEnter:
        // A contact that a handler ended meanwhile (by removing a collider) has already had its exit.
        if (!registered(e.a, e.serialA) || !registered(e.b, e.serialB)) break;
        DeliverTrigger(e.a, e.bodyA, e.b, true);
        if (!registered(e.a, e.serialA) || !registered(e.b, e.serialB)) break;
        DeliverTrigger(e.b, e.bodyB, e.a, true);
        break;
      case EventKind::CollisionEnter: {
        if (!registered(e.a, e.serialA) || !registered(e.b, e.serialB)) break;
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
        if (!registered(e.a, e.serialA) || !registered(e.b, e.serialB)) break;
        collision.collider = e.a;
        collision.rigidbody = e.bodyA;
        collision.relativeVelocity = e.velocityB - e.velocityA;
        for (ContactPoint& p : collision.contacts) {
          p.normal = -p.normal;
          std::swap(p.thisCollider, p.otherCollider);
        }
        DeliverCollision(e.b, e.bodyB, e.a, collision);
        break;
      }
    }
  }
  collision_.collider.Reset();
  collision_.rigidbody.Reset();
  collision_.contacts.clear();
  --dispatching_;
}

}  // namespace engine
