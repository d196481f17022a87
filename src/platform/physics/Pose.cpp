// World poses folded from the root down, as the matrices would be; iterative, so depth costs no
// stack, and without a heap allocation for chains up to sixteen deep.
#include "platform/physics/Pose.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/object/Transform.h"

namespace engine {

Pose WorldPose(const Transform& transform, int* depth, std::uintptr_t* chain) {
  constexpr int kInline = 16;
  const Transform* inlineChain[kInline];
  std::vector<const Transform*> deep;
  int count = 0;
  for (const Transform* t = &transform; t; t = t->Parent()) {
    if (count < kInline) {
      inlineChain[count] = t;
    } else {
      if (deep.empty()) deep.assign(inlineChain, inlineChain + kInline);
      deep.push_back(t);
    }
    ++count;
  }
  auto at = [&](int i) { return deep.empty() ? inlineChain[i] : deep[static_cast<size_t>(i)]; };
  const Transform* root = at(count - 1);
  Pose p{root->LocalPosition(), root->LocalRotation(), root->LocalScale()};
  std::uintptr_t hash = 0;
  for (int i = count - 2; i >= 0; --i) {
    const Transform* t = at(i);
    hash = hash * 1000003u + reinterpret_cast<std::uintptr_t>(at(i + 1));
    const Vector3 position = t->LocalPosition();
    p = {p.position + p.rotation * (p.scale * position), p.rotation * t->LocalRotation(), p.scale * t->LocalScale()};
  }
  if (depth) *depth = count - 1;
  if (chain) *chain = hash;
  return p;
}

std::uint64_t ChainStamp(const Transform& transform) {
  std::uint64_t stamp = 0;
  for (const Transform* t = &transform; t; t = t->Parent()) stamp = std::max(stamp, t->ChangeStamp());
  return stamp;
}

void SetWorldPose(Transform& transform, const Vector3& position, const Quaternion& rotation) {
  const Transform* parent = transform.Parent();
  if (!parent) {
    transform.SetLocalPosition(position);
    transform.SetLocalRotation(rotation);
    return;
  }
  const Pose p = WorldPose(*parent);
  const Quaternion inverse = glm::inverse(p.rotation);
  Vector3 local = inverse * (position - p.position);
  for (int i = 0; i < 3; ++i)
    if (std::abs(p.scale[i]) > 1e-12f) local[i] /= p.scale[i];
  transform.SetLocalPosition(local);
  transform.SetLocalRotation(inverse * rotation);
}

}  // namespace engine
