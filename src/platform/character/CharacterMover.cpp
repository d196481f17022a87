/*
 * Walks an upright capsule along the ground plane and pushes it out of obstacles. Update reads the
 * input, calls Move, takes the velocity from the distance really covered and turns the movement
 * root. Move gathers the obstacles once for the whole displacement, then advances in substeps,
 * each followed by Resolve, which adds up sideways pushes from the contacts CapsuleAgainst finds.
 * Height is left alone: vertical displacement is dropped and pushes are flattened.
 */
#include "platform/character/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include "platform/character/CharacterInputSource.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(CharacterMover) {
  type.Field("moveSpeed", &CharacterMover::moveSpeed_)
      .Field("movementRoot", &CharacterMover::movementRoot)
      .Field("inputSource", &CharacterMover::inputSource)
      .Field("turnSpeed", &CharacterMover::turnSpeed)
      .Field("radius", &CharacterMover::radius)
      .Field("height", &CharacterMover::height)
      .Field("center", &CharacterMover::center)
      .Field("collisionMask", &CharacterMover::collisionMask);
}

namespace {

constexpr int kResolveIterations = 4;
// Bounds the work of one call: at radius 0.5 the steps are 0.25, so 32 of them cover 8 units, and
// longer displacements take longer steps.
constexpr int kMaxSubsteps = 32;
// Contacts whose normal is this close to vertical are floor or ceiling: they do not stop walking.
constexpr float kMinHorizontalNormal = 0.3f;

// Where on a-b, as 0..1, the point nearest to p lies; a segment of no length gives 0 instead of
// dividing by zero.
float ClosestParam(const Vector3& a, const Vector3& b, const Vector3& p) {
  const Vector3 d = b - a;
  const float len2 = glm::dot(d, d);
  return len2 < 1e-12f ? 0.f : std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f);
}

// The closest points of segments p1-q1 and p2-q2.
void ClosestSegments(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2, Vector3& c1,
                     Vector3& c2) {
  const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0.f, t = 0.f;
  // Both segments are points: s and t stay 0.
  if (a <= 1e-12f && e <= 1e-12f) {
  } else if (a <= 1e-12f) {
    t = std::clamp(f / e, 0.f, 1.f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= 1e-12f) {
      s = std::clamp(-c / a, 0.f, 1.f);
    } else {
      const float b = glm::dot(d1, d2), denom = a * e - b * b;
      // Parallel segments have no single nearest pair, so s starts at 0 and t is worked out from
      // it.
      s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
      t = (b * s + f) / e;
      // Once t is pulled back to an end of the second segment, the s found for the unbounded line
      // no longer fits and is solved again for that end.
      if (t < 0.f) {
        t = 0.f;
        s = std::clamp(-c / a, 0.f, 1.f);
      } else if (t > 1.f) {
        t = 1.f;
        s = std::clamp((b - c) / a, 0.f, 1.f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

struct Contact {
  bool hit = false;
  Vector3 normal{0.f};  // from the obstacle towards the character
  float depth = 0.f;
};

// Overlap of two points that together reach `reach`: 0.5 apart with reach 0.8 is a depth of 0.3.
// Just touching is no hit. Coinciding points give a zero normal, which Resolve passes over.
Contact Touching(const Vector3& point, const Vector3& on, float reach) {
  const Vector3 diff = point - on;
  const float d = glm::length(diff);
  if (d >= reach) return {};
  return {true, d > 1e-6f ? diff / d : Vector3(0.f), reach - d};
}

// Treats the character as a core segment s0-s1 with radius r, so each shape comes down to the
// distance between two nearest points.
Contact CapsuleAgainst(const CharacterObstacle& o, const Vector3& s0, const Vector3& s1, float r) {
  switch (o.kind) {
    case CharacterObstacle::Kind::Sphere: {
      const Vector3 p = glm::mix(s0, s1, ClosestParam(s0, s1, o.center));
      return Touching(p, o.center, r + o.radius);
    }
    case CharacterObstacle::Kind::Capsule: {
      Vector3 c1, c2;
      ClosestSegments(s0, s1, o.a, o.b, c1, c2);
      return Touching(c1, c2, r + o.radius);
    }
    case CharacterObstacle::Kind::Box: break;
  }
  // In the box's frame: alternate between the nearest point of the segment and of the box.
  const Quaternion inv = glm::inverse(o.rotation);
  const Vector3 l0 = inv * (s0 - o.center), l1 = inv * (s1 - o.center);
  const Vector3& he = o.halfExtents;
  // Starts at the point of the segment nearest to the box centre; each round then clamps it to the
  // box and projects back onto the segment, closing in on the nearest pair.
  float t = ClosestParam(l0, l1, Vector3(0.f));
  for (int i = 0; i < 4; ++i) t = ClosestParam(l0, l1, glm::clamp(glm::mix(l0, l1, t), -he, he));
  const Vector3 p = glm::mix(l0, l1, t);
  const Vector3 q = glm::clamp(p, -he, he);
  if (glm::length(p - q) > 1e-6f) {
    Contact c = Touching(p, q, r);
    c.normal = o.rotation * c.normal;
    return c;
  }
  // The core segment is inside: leave by the nearest side that faces sideways.
  Contact best;
  for (int axis = 0; axis < 3; ++axis) {
    Vector3 n(0.f);
    n[axis] = p[axis] < 0.f ? -1.f : 1.f;
    const Vector3 world = o.rotation * n;
    // Skips faces that point mostly up or down, since leaving through them would need a vertical
    // push.
    if (std::abs(world.y) > 1.f - kMinHorizontalNormal) continue;
    // The way out is the distance to the face plus the radius: half extent 1, p at 0.7 and r 0.5
    // give 0.8.
    const float depth = he[axis] - std::abs(p[axis]) + r;
    if (!best.hit || depth < best.depth) best = {true, world, depth};
  }
  return best;
}

}  // namespace

CharacterObstacle CharacterObstacle::FromCollider(const Collider& collider) {
  const Transform& t = collider.transform();
  const ColliderShape shape = collider.Shape();
  // Mirrored objects have negative scale; sizes need its magnitude.
  const Vector3 scale = glm::abs(t.LossyScale());
  CharacterObstacle o;
  o.center = t.TransformPoint(collider.Center());
  o.rotation = t.Rotation();
  switch (shape.kind) {
    case ColliderShape::Kind::Box:
      o.kind = Kind::Box;
      o.halfExtents = glm::abs(shape.size) * scale * 0.5f;
      break;
    case ColliderShape::Kind::Sphere:
      o.kind = Kind::Sphere;
      // A sphere stays a sphere under uneven scale by taking the largest axis.
      o.radius = shape.radius * std::max({scale.x, scale.y, scale.z});
      break;
    case ColliderShape::Kind::Capsule: {
      o.kind = Kind::Capsule;
      const int axis = std::clamp(shape.direction, 0, 2);
      float across = 0.f;
      for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, scale[i]);
      o.radius = shape.radius * across;
      // Half the length between the cap centres: height 2 and radius 0.5 at scale 1 give 0.5. A
      // capsule shorter than its two caps becomes a sphere.
      const float half = std::max(0.f, shape.height * scale[axis] * 0.5f - o.radius);
      Vector3 dir(0.f);
      dir[axis] = 1.f;
      dir = o.rotation * dir;
      o.a = o.center - dir * half;
      o.b = o.center + dir * half;
      break;
    }
  }
  return o;
}

// The assigned source wins, then one found among the children, then among the parents. It is
// looked up on every call, so a source added later is picked up.
CharacterInputSource* CharacterMover::InputSource() const {
  if (CharacterInputSource* source = inputSource.Get()) return source;
  if (auto* source = GetComponentInChildren<CharacterInputSource>()) return source;
  return GetComponentInParent<CharacterInputSource>();
}

void CharacterMover::Update() {
  const CharacterInputSource* source = InputSource();
  Vector3 direction(0.f);
  if (source) direction = {source->HorizontalAxis(), 0.f, source->VerticalAxis()};
  // Only shortens: a full diagonal of length 1.41 is cut to 1, while a half-pressed stick keeps
  // its slower speed.
  if (glm::length(direction) > 1.f) direction = glm::normalize(direction);
  inputDirection_ = direction;

  const float dt = runtime().time().deltaTime;
  const Vector3 before = transform().Position();
  Move(direction * moveSpeed_ * dt);
  // Measured after the obstacles had their say, so walking into a wall does not report the
  // requested speed. A zero time step gives zero.
  velocity_ = dt > 0.f ? (transform().Position() - before) / dt : Vector3(0.f);

  Transform* root = movementRoot.Get();
  // Without a direction there is nothing to face, so the root keeps its last heading.
  if (root && glm::length(direction) > 0.01f) {
    const Quaternion facing = math::LookRotation(direction);
    // A turnSpeed of 0 or less turns at once.
    root->SetRotation(turnSpeed > 0.f ? math::RotateTowards(root->Rotation(), facing, turnSpeed * dt) : facing);
  }
}

void CharacterMover::Move(const Vector3& displacement) {
  const Vector3 step{displacement.x, 0.f, displacement.z};
  const float distance = glm::length(step);
  // Without horizontal displacement nothing is resolved either.
  if (distance <= 0.f) return;
  Vector3 position = transform().Position();
  const float r = std::max(radius, 1e-3f);
  // One sphere around the middle of the path serves all substeps: half the path, plus half the
  // capsule's height, plus a radius to spare for pushes.
  CollectObstacles(position + center + step * 0.5f, distance * 0.5f + std::max(height * 0.5f, r) + r, obstacles_);
  // Steps of at most half the radius, so a thin wall cannot be jumped over.
  const int substeps = std::clamp(static_cast<int>(std::ceil(distance / (r * 0.5f))), 1, kMaxSubsteps);
  for (int i = 0; i < substeps; ++i) {
    position += step / static_cast<float>(substeps);
    if (!obstacles_.empty()) position += Resolve(position, obstacles_);
  }
  transform().SetPosition(position);
}

void CharacterMover::CollectObstacles(const Vector3& around, float reach, std::vector<CharacterObstacle>& out) const {
  out.clear();
  // A source set here replaces the physics query along with its layer and body filters.
  if (obstacleSource_) {
    obstacleSource_(around, reach, out);
    return;
  }
  const int layer = gameObject().Layer();
  const PhysicsSettings& settings = runtime().physicsSettings();
  runtime().physics().OverlapSphere(around, reach, nearby_, collisionMask.value, QueryTriggerInteraction::Ignore);
  for (const Ref<Collider>& ref : nearby_) {
    Collider* c = ref.Get();
    // The character's own colliders would otherwise block it from within.
    if (!c || c->IsTrigger() || c->transform().IsChildOf(transform())) continue;
    if (!settings.Collide(layer, c->gameObject().Layer())) continue;
    // Bodies moved by the simulation do not block; colliders without a body and kinematic ones do.
    if (const Rigidbody* body = c->attachedRigidbody(); body && !body->IsKinematic()) continue;
    out.push_back(CharacterObstacle::FromCollider(*c));
  }
}

Vector3 CharacterMover::Resolve(const Vector3& position, const std::vector<CharacterObstacle>& obstacles) const {
  const float r = std::max(radius, 1e-3f);
  // Half the core segment, without the round caps: height 2 and radius 0.5 give 0.5.
  const float core = std::max(0.f, height * 0.5f - r);
  Vector3 correction(0.f);
  // A push away from one obstacle can lead into another, so the passes repeat until one finds
  // nothing to push, or the limit is reached.
  for (int iteration = 0; iteration < kResolveIterations; ++iteration) {
    bool pushed = false;
    for (const CharacterObstacle& o : obstacles) {
      // Includes the pushes made so far, so two obstacles forming one wall do not both push the
      // full depth.
      const Vector3 c = position + correction + center;
      const Contact contact = CapsuleAgainst(o, c - math::Up * core, c + math::Up * core, r);
      if (!contact.hit) continue;
      // With normal (0.8, 0.6, 0) and depth 0.1, `along` is 0.8 and the push is 0.125 sideways,
      // which is 0.1 again along the normal.
      const Vector3 flat{contact.normal.x, 0.f, contact.normal.z};
      const float along = glm::length(flat);
      if (along < kMinHorizontalNormal) continue;
      // Sideways far enough to clear the depth along the contact normal.
      correction += flat / along * (contact.depth / along + 1e-4f);
      pushed = true;
    }
    if (!pushed) break;
  }
  return correction;
}

}  // namespace engine
