// Ray and sphere queries: filtered by layer mask and trigger choice in the broadphase callback, each
// collider reported once, in a stable order (distance, then registration).
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr float kLongestRay = 1e4f;  // what an infinite ray distance becomes

}  // namespace

// Collects the colliders that touch the probe. Bullet may report several points for one pair, so a
// slot stamped with the current queryStamp_ is already in the list and is skipped.
struct PhysicsWorld::OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(PhysicsWorld& w, std::uint32_t m, bool t, std::vector<Ref<Collider>>& o)
      : world(w), mask(m), triggers(t), out(o) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world.QueryMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet can also report points that are close but still apart; a positive distance is such a
    // gap, while exact touching counts as overlap.
    if (cp.getDistance() > 0.f) return 0.f;
    // The probe may arrive on either side of the pair, so the object and the child index are both
    // taken from the opposite side.
    const bool probeFirst = w0->getCollisionObject() == &world.probe_;
    const int slot = world.ColliderOfObject(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                            probeFirst ? i1 : i0);
    if (slot < 0) return 0.f;
    ColliderSlot& s = world.colliders_[slot];
    if (s.stamp == world.queryStamp_ || !world.QueryMatches(slot, mask, triggers)) return 0.f;
    s.stamp = world.queryStamp_;
    out.emplace_back(s.component);
    return 0.f;
  }

  PhysicsWorld& world;
  std::uint32_t mask;
  bool triggers;
  std::vector<Ref<Collider>>& out;
};

// Serves both ray queries. With a null list it keeps the closest hit and shortens the ray to it;
// with a list it records each accepted hit and leaves the ray at full length.
struct PhysicsWorld::RayCallback : btCollisionWorld::RayResultCallback {
  struct Hit {
    float fraction;
    int slot;
    btVector3 normal;
  };
  RayCallback(PhysicsWorld& w, std::uint32_t m, bool t, std::vector<Hit>* all)
      : world(w), mask(m), triggers(t), hits(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world.QueryMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound shape Bullet passes the child index in m_triangleIndex, which
    // ColliderOfObject maps back to a collider slot.
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const int slot = world.ColliderOfObject(r.m_collisionObject, index);
    // Returning the unchanged fraction makes the ray go on, so a filtered collider does not hide
    // what lies behind it.
    if (slot < 0 || !world.QueryMatches(slot, mask, triggers)) return m_closestHitFraction;
    const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_collisionObject = r.m_collisionObject;
    if (hits) {
      hits->push_back({r.m_hitFraction, slot, normal});
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    closest = {r.m_hitFraction, slot, normal};
    return r.m_hitFraction;
  }

  PhysicsWorld& world;
  std::uint32_t mask;
  bool triggers;
  std::vector<Hit>* hits;
  // Slot -1 means that nothing was hit.
  Hit closest{1.f, -1, btVector3(0, 0, 0)};
};

// Coarse filter before the shape test. A body may carry colliders with different layers and
// trigger flags, so it passes whole and addSingleResult applies QueryMatches to the collider
// found. Objects with another tag are left out.
bool PhysicsWorld::QueryMayMatch(const btCollisionObject* object, std::uint32_t layerMask, bool triggers) const {
  switch (object->getUserIndex2()) {
    case kBody: return true;  // its colliders are tested one by one
    case kCollider: return QueryMatches(object->getUserIndex(), layerMask, triggers);
    default: return false;
  }
}

bool PhysicsWorld::QueryMatches(int slot, std::uint32_t layerMask, bool triggers) const {
  const ColliderSlot& s = colliders_[slot];
  if (!s.component || (s.trigger && !triggers)) return false;
  // Bit n of the mask admits layer n: for layer 8, a mask of 0x100 shifts down to 1 and passes.
  // Masking with 31 keeps the shift within the 32 bits.
  return (layerMask >> (LayerOf(slot) & 31)) & 1u;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                std::uint32_t layerMask, bool triggers) {
  const float length = glm::length(direction);
  // Written as negated comparisons so that NaN is rejected along with zero and negative values.
  if (!(length > 1e-12f) || !(maxDistance > 0.f)) return std::nullopt;
  // Pending registrations and changes are applied first, or the ray would test an outdated world.
  Flush();
  // An infinite distance would turn the zero components of the direction into NaN in the end
  // point.
  const float distance = std::min(maxDistance, kLongestRay);
  const Vector3 to = origin + direction / length * distance;
  RayCallback callback(*this, layerMask, triggers, nullptr);
  world_->rayTest(ToBt(origin), ToBt(to), callback);
  if (callback.closest.slot < 0) return std::nullopt;
  const ColliderSlot& s = colliders_[callback.closest.slot];
  RaycastHit hit;
  // Bullet reports a fraction of the capped ray, and the direction is normalized, so this is in
  // world units: direction (0, 0, 5), maximum 10 and fraction 0.3 give distance 3.
  hit.distance = callback.closest.fraction * distance;
  hit.point = origin + direction / length * hit.distance;
  hit.normal = math::Normalized(FromBt(callback.closest.normal));
  hit.collider = s.component;
  hit.rigidbody = s.body >= 0 ? bodies_[s.body].component : nullptr;
  return hit;
}

// Clears the output before checking the input, so a rejected ray leaves an empty list instead of
// earlier results.
void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                              std::uint32_t layerMask, bool triggers, std::vector<RaycastHit>& out) {
  out.clear();
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !(maxDistance > 0.f)) return;
  Flush();
  const float distance = std::min(maxDistance, kLongestRay);
  const Vector3 dir = direction / length;
  std::vector<RayCallback::Hit> hits;
  RayCallback callback(*this, layerMask, triggers, &hits);
  world_->rayTest(ToBt(origin), ToBt(origin + dir * distance), callback);
  // Bullet's traversal order carries no meaning, so hits at equal distance fall back to the
  // serial. The slot index would not do, since freed slots are reused.
  std::stable_sort(hits.begin(), hits.end(), [this](const RayCallback::Hit& a, const RayCallback::Hit& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return colliders_[a.slot].serial < colliders_[b.slot].serial;
  });
  for (const RayCallback::Hit& h : hits) {
    const ColliderSlot& s = colliders_[h.slot];
    RaycastHit hit;
    hit.distance = h.fraction * distance;
    hit.point = origin + dir * hit.distance;
    hit.normal = math::Normalized(FromBt(h.normal));
    hit.collider = s.component;
    hit.rigidbody = s.body >= 0 ? bodies_[s.body].component : nullptr;
    out.push_back(hit);
  }
}

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask, bool triggers,
                                 std::vector<Ref<Collider>>& out) {
  out.clear();
  // Refuses negative and NaN radii. Zero is accepted and raised to kMinExtent below, which makes
  // it a small probe around the point.
  if (!(radius >= 0.f)) return;
  Flush();
  probeShape_.setUnscaledRadius(std::max(radius, kMinExtent));
  probe_.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  // A new stamp makes the marks of earlier queries stale at once, without a pass over the
  // colliders; it has to change before contactTest runs.
  ++queryStamp_;
  OverlapCallback callback(*this, layerMask, triggers, out);
  world_->contactTest(&probe_, callback);
  // Contacts arrive in Bullet's order; sorting by serial returns them in registration order.
  std::sort(out.begin(), out.end(),
            [](const Ref<Collider>& a, const Ref<Collider>& b) { return a.Get()->serial_ < b.Get()->serial_; });
}

}  // namespace engine
