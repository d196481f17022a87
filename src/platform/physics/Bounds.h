/*
 * Keeps a box as centre and half size, so containment and overlap each come down to one distance
 * comparison per axis, with touching faces counted as inside.
 */
#pragma once

#include <algorithm>

#include "platform/math/Math.h"

namespace engine {

// An axis-aligned box in world space.
struct Bounds {
  Vector3 center{0.f};
  Vector3 extents{0.f};  // half the size

  Vector3 Min() const { return center - extents; }
  Vector3 Max() const { return center + extents; }
  Vector3 Size() const { return extents * 2.f; }
  bool Contains(const Vector3& p) const {
    return glm::all(glm::lessThanEqual(glm::abs(p - center), extents));
  }
  bool Intersects(const Bounds& other) const {
    return glm::all(glm::lessThanEqual(glm::abs(other.center - center), extents + other.extents));
  }
  // The box never shrinks. A default box is the point at the origin, which stays included: adding
  // (2, 0, 0) gives centre (1, 0, 0) and extents (1, 0, 0).
  void Encapsulate(const Vector3& p) {
    const Vector3 lo = glm::min(Min(), p), hi = glm::max(Max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
};

}  // namespace engine
