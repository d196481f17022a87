#include "platform/physics/TriggerPrefilter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Far above GJK's relative error (about 1e-6 of the distance), far below anything a player sees.
constexpr btScalar kTolerance = 1e-3f;

// A convex shape as Bullet's convex test sees it: a core (a point, a segment or a box) grown by a margin.
struct Core {
  enum class Kind { Point, Segment, Box } kind;
  btVector3 a, b;          // the point, or the segment's ends (world)
  btVector3 halfExtents;   // the box's core (its own frame)
  const btTransform* frame;
  btScalar margin;
};

bool CoreOf(const btCollisionObject& object, Core& core) {
  const btCollisionShape* shape = object.getCollisionShape();
  const btTransform& t = object.getWorldTransform();
  core.frame = &t;
  switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      core.kind = Core::Kind::Point;
      core.a = core.b = t.getOrigin();
      core.margin = static_cast<const btSphereShape*>(shape)->getRadius();
      return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      const btVector3 axis = t.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
      core.kind = Core::Kind::Segment;
      core.a = t.getOrigin() - axis;
      core.b = t.getOrigin() + axis;
      core.margin = capsule->getRadius();
      return true;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto* box = static_cast<const btBoxShape*>(shape);
      core.kind = Core::Kind::Box;
      core.halfExtents = box->getHalfExtentsWithoutMargin();
      core.margin = box->getMargin();
      return true;
    }
    default: return false;
  }
}

struct DistanceBounds {
  btScalar lower, upper;
};

// The distance from a world point to a core box.
btScalar PointBoxDistance(const btVector3& p, const Core& box) {
  const btVector3 local = box.frame->invXform(p);
  const btVector3& h = box.halfExtents;
  const btVector3 clamped(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                          std::clamp(local.z(), -h.z(), h.z()));
  return (local - clamped).length();
}

// The distance between two segments' closest points (either may be a point).
btScalar SegmentSegmentDistance(const Core& s, const Core& t) {
  // Closest points of two segments, by the usual clamped parameters.
  const btVector3 d1 = s.b - s.a, d2 = t.b - t.a, r = s.a - t.a;
  const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  btScalar u = 0, v = 0;
  if (a <= SIMD_EPSILON && e <= SIMD_EPSILON) return r.length();
  if (a <= SIMD_EPSILON) {
    v = std::clamp(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= SIMD_EPSILON) {
      u = std::clamp(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2), denominator = a * e - b * b;
      u = denominator > SIMD_EPSILON ? std::clamp((b * f - c * e) / denominator, btScalar(0), btScalar(1)) : 0;
      v = (b * u + f) / e;
      if (v < 0) {
        v = 0;
        u = std::clamp(-c / a, btScalar(0), btScalar(1));
      } else if (v > 1) {
        v = 1;
        u = std::clamp((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  return ((s.a + d1 * u) - (t.a + d2 * v)).length();
}

// DistanceBounds on the distance between a segment and a core box, from the box's frame: the largest gap along
// one of its axes (or from its bounding sphere) below, a point of each above.
DistanceBounds SegmentBoxDistance(const Core& segment, const Core& box) {
  const btVector3 a = box.frame->invXform(segment.a), b = box.frame->invXform(segment.b);
  const btVector3& h = box.halfExtents;
  btScalar lower = 0;
  for (int k = 0; k < 3; ++k)
    lower = std::max({lower, std::min(a[k], b[k]) - h[k], -h[k] - std::max(a[k], b[k])});
  Core local = segment;
  local.a = a;
  local.b = b;
  Core centre{Core::Kind::Point, btVector3(0, 0, 0), btVector3(0, 0, 0), {}, nullptr, 0};
  const btScalar toCentre = SegmentSegmentDistance(local, centre);
  lower = std::max(lower, toCentre - h.length());
  // The segment's point nearest the centre, and the box's point nearest that.
  const btVector3 ab = b - a;
  const btScalar s = ab.length2() > SIMD_EPSILON ? std::clamp(-a.dot(ab) / ab.length2(), btScalar(0), btScalar(1)) : 0;
  const btVector3 p = a + ab * s;
  const btVector3 q(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()), std::clamp(p.z(), -h.z(), h.z()));
  return {lower, (p - q).length()};
}

// DistanceBounds on the distance between the cores; exact where the kinds allow.
bool CoreDistance(const Core& p, const Core& q, DistanceBounds& bounds) {
  if (p.kind != Core::Kind::Box && q.kind != Core::Kind::Box) {
    const btScalar d = SegmentSegmentDistance(p, q);
    bounds = {d, d};
    return true;
  }
  if (p.kind == Core::Kind::Box && q.kind == Core::Kind::Box) return false;
  const Core& box = p.kind == Core::Kind::Box ? p : q;
  const Core& other = p.kind == Core::Kind::Box ? q : p;
  if (other.kind == Core::Kind::Point) {
    const btScalar d = PointBoxDistance(other.a, box);
    bounds = {d, d};
    return true;
  }
  bounds = SegmentBoxDistance(other, box);
  return true;
}

}  // namespace

QuickOverlap PrefilterTriggerPair(const btCollisionObject& trigger, const btCollisionObject& other) {
  Core p, q;
  DistanceBounds core;
  if (!CoreOf(trigger, p) || !CoreOf(other, q) || !CoreDistance(p, q, core)) return QuickOverlap::Unknown;
  const btScalar margins = p.margin + q.margin;
  const btScalar tolerance = kTolerance * (1 + margins);
  if (core.lower - margins > tolerance) return QuickOverlap::Apart;
  // Cores that (nearly) meet leave Bullet a penetration case of its own: asked as before.
  if (core.upper - margins < -tolerance && core.lower > tolerance) return QuickOverlap::Touching;
  return QuickOverlap::Unknown;
}

}  // namespace engine
