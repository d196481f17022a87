#include "app/Steering.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

namespace app {

namespace {

engine::Vector2 Ground(const engine::Vector3& v) { return {v.x, v.z}; }

engine::Vector2 Unit(const engine::Vector2& v) {
  const float length = glm::length(v);
  return length > 1e-4f ? v / length : engine::Vector2{0.f};
}

// Angle in degrees between two ground directions; 0 when either is zero.
float GroundAngle(const engine::Vector2& a, const engine::Vector2& b) {
  const engine::Vector2 ua = Unit(a), ub = Unit(b);
  if (ua == engine::Vector2{0.f} || ub == engine::Vector2{0.f}) return 0.f;
  return glm::degrees(std::acos(std::clamp(glm::dot(ua, ub), -1.f, 1.f)));
}

}  // namespace

engine::Vector2 Steering::Decide(const FieldView& view, float deltaTime) {
  const engine::Vector3* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (const engine::Vector3& enemy : view.enemies) {
    const float d = glm::length(Ground(enemy - view.soldier));
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = &enemy;
    }
  }

  // Standing to throw beats running while the nearest enemy is in reach: a retreat also turns the
  // soldier away from its target.
  const bool inReach = nearest && nearestDistance <= view.range;
  if (nearest && !inReach && view.underFire && view.health < kRetreatHealth) {
    intent_ = Intent::Retreat;
    path_.clear();
    return Unit(Ground(view.soldier - *nearest));
  }
  if (nearest) {
    const engine::Vector2 toEnemy = Ground(*nearest - view.soldier);
    const bool inRange = nearestDistance <= view.range * kEngageShare;
    const bool inView = GroundAngle(Ground(view.facing), toEnemy) <= view.fov * 0.5f * kAimSlack;
    if (inRange && inView) {
      intent_ = Intent::Hold;
      return engine::Vector2{0.f};
    }
    intent_ = Intent::Approach;
    // In range but turned away: a short push straight at the enemy turns the soldier to it.
    if (inRange) return Unit(toEnemy) * 0.3f;
    return Follow(view.soldier, *nearest, deltaTime);
  }
  if (view.portal && !view.itemsPending) {
    intent_ = Intent::Portal;
    return Follow(view.soldier, *view.portal, deltaTime);
  }
  intent_ = Intent::Idle;
  return engine::Vector2{0.f};
}

engine::Vector2 Steering::Follow(const engine::Vector3& from, const engine::Vector3& to, float deltaTime) {
  repathTimer_ -= deltaTime;
  if (path_.empty() || repathTimer_ <= 0.f || glm::length(Ground(to - pathGoal_)) > 1.f) {
    path_.clear();
    if (finder_) finder_(from, to, path_);
    pathGoal_ = to;
    repathTimer_ = kRepathSeconds;
  }
  // The first corner not yet reached; the path's start is where the soldier stood.
  for (size_t i = 1; i < path_.size(); ++i)
    if (glm::length(Ground(path_[i] - from)) > kCornerReached) return Unit(Ground(path_[i] - from));
  return Unit(Ground(to - from));
}

}  // namespace app
