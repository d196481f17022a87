#pragma once

// A Transform's world pose computed from its local values, without matrices. The physics code reads
// poses only through WorldPose, so a pose it wrote compares equal when read back unchanged: that
// equality is how a sync tells code's moves from its own write-back.

#include <cstdint>

#include "platform/math/Math.h"

namespace engine {

class Transform;

struct Pose {
  Vector3 position{0.f};
  Quaternion rotation{1.f, 0.f, 0.f, 0.f};
  Vector3 scale{1.f};
};

// depth: the number of ancestors; chain: a hash of them, which changes when the object is re-parented.
Pose WorldPose(const Transform& transform, int* depth = nullptr, std::uintptr_t* chain = nullptr);
// The newest Transform change stamp on the way to the root: unchanged means the world pose and the
// chain of parents are as they were when it was noted.
std::uint64_t ChainStamp(const Transform& transform);
// Sets a Transform's local pose so that its world position and rotation become the given ones.
void SetWorldPose(Transform& transform, const Vector3& position, const Quaternion& rotation);

}  // namespace engine
