// World poses folded from the root down, as the matrices would be; iterative, so depth costs no
// stack, and without a heap allocation for chains up to sixteen deep. A fold starts from the nearest
// ancestor already folded since the last change to any Transform.
#include "platform/physics/Pose.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/object/Transform.h"

namespace engine {

namespace {

// The poses of the Transforms folded most recently, each with the change clock it was folded at. Any
// change to any Transform's pose or parent moves the clock on, so an entry whose clock is the clock now
// is the pose the fold would give again, bit for bit: the bones of one skeleton, read one after the
// other, fold their shared chain once. Per thread, like the walks that use it.
struct Folded {
  const Transform* transform = nullptr;
  std::uint64_t clock = 0;
  Pose pose;
  std::uintptr_t chain = 0;
  int depth = 0;
};
constexpr size_t kFoldedBits = 9;
thread_local Folded folded[size_t(1) << kFoldedBits];

Folded& FoldedSlot(const Transform* t) {
  const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(t));
  return folded[static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kFoldedBits))];
}

}  // namespace

Pose WorldPose(const Transform& transform, int* depth, std::uintptr_t* chain) {
  constexpr int kInline = 16;
  const Transform* inlineChain[kInline];
  std::vector<const Transform*> deep;
  const std::uint64_t clock = Transform::ChangeClock();
  // Up to the root, or to the nearest ancestor folded since the last change.
  const Folded* start = nullptr;
  int count = 0;
  for (const Transform* t = &transform; t; t = t->Parent()) {
    if (const Folded& f = FoldedSlot(t); f.transform == t && f.clock == clock && clock != 0) {
      start = &f;
      break;
    }
    if (count < kInline) {
      inlineChain[count] = t;
    } else {
      if (deep.empty()) deep.assign(inlineChain, inlineChain + kInline);
      deep.push_back(t);
    }
    ++count;
  }
  auto at = [&](int i) { return deep.empty() ? inlineChain[i] : deep[static_cast<size_t>(i)]; };
  Pose p;
  std::uintptr_t hash = 0;
  int level = 0;
  const Transform* above = nullptr;
  int next = count - 1;
  if (start) {
    p = start->pose;
    hash = start->chain;
    level = start->depth;
    above = start->transform;
  } else {
    const Transform* root = at(next--);
    p = {root->LocalPosition(), root->LocalRotation(), root->LocalScale()};
    above = root;
    // A root asked for itself (a loose body) costs its local pose only; one above others is kept.
    if (root != &transform) FoldedSlot(root) = {root, clock, p, hash, level};
  }
  for (int i = next; i >= 0; --i) {
    const Transform* t = at(i);
    hash = hash * 1000003u + reinterpret_cast<std::uintptr_t>(above);
    const Vector3 position = t->LocalPosition();
    p = {p.position + p.rotation * (p.scale * position), p.rotation * t->LocalRotation(), p.scale * t->LocalScale()};
    ++level;
    FoldedSlot(t) = {t, clock, p, hash, level};
    above = t;
  }
  if (depth) *depth = level;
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
