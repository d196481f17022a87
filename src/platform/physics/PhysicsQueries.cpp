// A sphere overlap reports a body's colliders one by one (several contact points each): a stamp per
// collider slot de-duplicates within one query without a set.
#include "platform/physics/PhysicsQueries.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TriggerPrefilter.h"

namespace engine {

namespace {

// An infinite distance would put the ray's end at infinity, and hit fractions scaled by it would
// give no usable distance, so rays are cut to this length.
constexpr float kLongestRay = 1e4f;  // what an infinite ray distance becomes

}  // namespace

// Collects the colliders touching the probe sphere. Bullet asks needsCollision for each broadphase
// candidate and sends the contact points of the undecided ones to addSingleResult; both paths end
// in Add, which applies the filter and the stamp.
struct PhysicsQueries::OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(PhysicsQueries& q, std::uint32_t m, bool t, ColliderList& o)
      : queries(q), mask(m), triggers(t), out(o) {}

  // A shape plainly apart from the sphere or plainly inside it is answered here, as a trigger pair
  // is; Bullet's contact test, which finds the same, runs on the rest.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!queries.MayMatch(object, mask, triggers)) return false;
    switch (PrefilterTriggerPair(queries.probe_, *object)) {
      case QuickOverlap::Apart: return false;
      case QuickOverlap::Touching: Add(queries.world_.Registry().ColliderOfObject(object, 0)); return false;
      case QuickOverlap::Unknown: return true;
    }
    return true;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // A positive distance is a gap between the surfaces, so the point is near the sphere without
    // touching it. Exactly 0 counts as touching.
    if (cp.getDistance() > 0.f) return 0.f;
    // Bullet may pass the probe on either side, so the other side's object and its child index are
    // the ones looked up.
    const bool probeFirst = w0->getCollisionObject() == &queries.probe_;
    Add(queries.world_.Registry().ColliderOfObject(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                                   probeFirst ? i1 : i0));
    return 0.f;
  }
  void Add(int slot) const {
    if (slot < 0) return;
    ColliderSlot& s = queries.world_.Registry().ColliderAt(slot);
    // A slot already carrying this query's stamp has been reported. With queryStamp_ at 8, a slot
    // stamped 7 is added and set to 8, and its next contact point in the same query stops here.
    if (s.stamp == queries.queryStamp_ || !queries.Matches(slot, mask, triggers)) return;
    s.stamp = queries.queryStamp_;
    out.emplace_back(s.component);
  }

  PhysicsQueries& queries;
  std::uint32_t mask;
  bool triggers;
  ColliderList& out;
};

// Serves both ray queries: with a null hits it keeps the nearest accepted hit in closest,
// otherwise it appends every accepted hit to the vector in the order Bullet finds them.
struct PhysicsQueries::RayCallback : btCollisionWorld::RayResultCallback {
  struct Hit {
    float fraction;
    int slot;
    btVector3 normal;
  };
  RayCallback(PhysicsQueries& q, std::uint32_t m, bool t, std::vector<Hit>* all)
      : queries(q), mask(m), triggers(t), hits(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return queries.MayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound shape Bullet stores the child index in m_triangleIndex; without shape info -1
    // goes to the lookup.
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const int slot = queries.world_.Registry().ColliderOfObject(r.m_collisionObject, index);
    // Returning the unchanged fraction leaves the ray at its present length, so a filtered
    // collider doesn't hide one behind it.
    if (slot < 0 || !queries.Matches(slot, mask, triggers)) return m_closestHitFraction;
    const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_collisionObject = r.m_collisionObject;
    if (hits) {
      hits->push_back({r.m_hitFraction, slot, normal});
      // The fraction stays at its starting 1, so the ray isn't shortened and farther colliders are
      // still reported.
      return m_closestHitFraction;
    }
    // Shortening the ray makes Bullet drop anything farther: after a hit at 0.25, one at 0.6 is no
    // longer reported, while one at 0.1 still replaces it.
    m_closestHitFraction = r.m_hitFraction;
    closest = {r.m_hitFraction, slot, normal};
    return r.m_hitFraction;
  }

  PhysicsQueries& queries;
  std::uint32_t mask;
  bool triggers;
  std::vector<Hit>* hits;
  Hit closest{1.f, -1, btVector3(0, 0, 0)};
};

// probe_ keeps a pointer to the member probeShape_, so resizing that shape in OverlapSphere
// resizes the probe too.
PhysicsQueries::PhysicsQueries(PhysicsWorld& world) : world_(world) { probe_.setCollisionShape(&probeShape_); }

// Broadphase filter over whole objects. It may let a body through whose colliders all fail, so
// callers still run Matches on each collider found.
bool PhysicsQueries::MayMatch(const btCollisionObject* object, std::uint32_t layerMask, bool triggers) const {
  switch (object->getUserIndex2()) {
    case ColliderRegistry::kBody: return true;  // its colliders are tested one by one
    case ColliderRegistry::kCollider: return Matches(object->getUserIndex(), layerMask, triggers);
    default: return false;
  }
}

bool PhysicsQueries::Matches(int slot, std::uint32_t layerMask, bool triggers) const {
  const ColliderSlot& s = world_.Registry().ColliderAt(slot);
  if (!s.component || (s.trigger && !triggers)) return false;
  // Moves the layer's bit down to bit 0 and tests it. For layer 2, a mask of 4 gives 1 and passes,
  // while ~4 gives 0 and is rejected; the & 31 keeps the shift within 32 bits.
  return (layerMask >> (world_.Registry().LayerOf(slot) & 31)) & 1u;
}

// Expects a unit direction and a distance in world units, since the hit point is computed from
// them rather than taken from Bullet.
RaycastHit PhysicsQueries::Hit(int slot, const Vector3& origin, const Vector3& direction, float distance,
                               const btVector3& normal) const {
  const ColliderSlot& s = world_.Registry().ColliderAt(slot);
  RaycastHit hit;
  hit.distance = distance;
  hit.point = origin + direction * distance;
  hit.normal = math::Normalized(FromBt(normal));
  hit.collider = s.component;
  hit.rigidbody = world_.Registry().BodyComponentOf(s);
  return hit;
}

std::optional<RaycastHit> PhysicsQueries::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                  std::uint32_t layerMask, bool triggers) {
  const float length = glm::length(direction);
  // Written as negated comparisons so that NaN fails as well; a near-zero direction is turned away
  // before the division by length below.
  if (!(length > 1e-12f) || !(maxDistance > 0.f)) return std::nullopt;
  world_.Flush();
  const float distance = std::min(maxDistance, kLongestRay);
  const Vector3 to = origin + direction / length * distance;
  RayCallback callback(*this, layerMask, triggers, nullptr);
  world_.Bullet().rayTest(ToBt(origin), ToBt(to), callback);
  if (callback.closest.slot < 0) return std::nullopt;
  // Bullet's fraction runs from 0 to 1 along the cut ray: with maxDistance 20, a fraction of 0.25
  // is a distance of 5.
  return Hit(callback.closest.slot, origin, direction / length, callback.closest.fraction * distance,
             callback.closest.normal);
}

void PhysicsQueries::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                std::uint32_t layerMask, bool triggers, std::vector<RaycastHit>& out) {
  out.clear();
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !(maxDistance > 0.f)) return;
  world_.Flush();
  const float distance = std::min(maxDistance, kLongestRay);
  const Vector3 dir = direction / length;
  std::vector<RayCallback::Hit> hits;
  RayCallback callback(*this, layerMask, triggers, &hits);
  world_.Bullet().rayTest(ToBt(origin), ToBt(origin + dir * distance), callback);
  const ColliderRegistry& registry = world_.Registry();
  // Bullet reports hits in no useful order. Equal fractions fall back to the registration serial,
  // so the result doesn't depend on the broadphase's traversal.
  std::stable_sort(hits.begin(), hits.end(), [&registry](const RayCallback::Hit& a, const RayCallback::Hit& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return registry.ColliderAt(a.slot).serial < registry.ColliderAt(b.slot).serial;
  });
  for (const RayCallback::Hit& h : hits) out.push_back(Hit(h.slot, origin, dir, h.fraction * distance, h.normal));
}

void PhysicsQueries::OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask, bool triggers,
                                   ColliderList& out) {
  out.clear();
  // Rejects negative and NaN radii but accepts 0, which the next step raises to kMinExtent.
  if (!(radius >= 0.f)) return;
  world_.Flush();
  // Radius and transform must be set before contactTest: Bullet takes the probe's bounds from
  // them, and the prefilter in the callback reads the same probe.
  probeShape_.setUnscaledRadius(std::max(radius, kMinExtent));
  probe_.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  // A new stamp makes the marks of earlier queries stale at once, with no pass over the slots to
  // clear them.
  ++queryStamp_;
  OverlapCallback callback(*this, layerMask, triggers, out);
  world_.Bullet().contactTest(&probe_, callback);
  std::sort(out.begin(), out.end(),
            [](const Ref<Collider>& a, const Ref<Collider>& b) { return a.Get()->serial_ < b.Get()->serial_; });
}

}  // namespace engine
