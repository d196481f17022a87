#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Pose.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

bool SameBits(const Pose& a, const Pose& b) {
  return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
         std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0 &&
         std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0;
}

struct Read {
  Pose pose;
  int depth = 0;
  std::uintptr_t chain = 0;
};
Read ReadPose(const Transform& t) {
  Read r;
  r.pose = WorldPose(t, &r.depth, &r.chain);
  return r;
}

// The fold written out plainly, root first, every time: the reference.
Read FoldFromRoot(const Transform& t) {
  std::vector<const Transform*> chain;
  for (const Transform* p = &t; p; p = p->Parent()) chain.push_back(p);
  Read r;
  r.pose = {chain.back()->LocalPosition(), chain.back()->LocalRotation(), chain.back()->LocalScale()};
  for (size_t i = chain.size() - 1; i-- > 0;) {
    const Pose& p = r.pose;
    r.chain = r.chain * 1000003u + reinterpret_cast<std::uintptr_t>(chain[i + 1]);
    r.pose = {p.position + p.rotation * (p.scale * chain[i]->LocalPosition()), p.rotation * chain[i]->LocalRotation(),
              p.scale * chain[i]->LocalScale()};
  }
  r.depth = static_cast<int>(chain.size()) - 1;
  return r;
}

// World poses fold shared ancestors once until any Transform changes. Through random moves, re-parenting
// and clones of a deep tree, each pose read (its depth and chain hash too) is bit for bit the one a fold
// from the root gives, before and after the clock is moved on by hand.
TEST(PoseTest, APoseReadThroughFoldedAncestorsIsTheFoldFromTheRoot) {
  Runtime runtime;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(-1.f, 1.f);
  std::vector<GameObject*> objects;
  for (int i = 0; i < 40; ++i) {
    GameObject& o = runtime.CreateGameObject("Node");
    // Mostly a chain, some branches: deeper than the in-place part of a fold (16).
    if (i > 0) o.transform().SetParent(&objects[static_cast<size_t>(i % 7 == 0 ? i / 2 : i - 1)]->transform(), false);
    o.transform().SetLocalPosition({unit(rng), unit(rng), unit(rng)});
    o.transform().SetLocalRotation(math::Euler({90.f * unit(rng), 90.f * unit(rng), 90.f * unit(rng)}));
    o.transform().SetLocalScale(Vector3(1.f + 0.2f * unit(rng)));
    objects.push_back(&o);
  }
  std::uniform_int_distribution<size_t> pick(0, objects.size() - 1);
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    switch (step % 5) {
      case 0: objects[pick(rng)]->transform().SetLocalPosition({unit(rng), unit(rng), unit(rng)}); break;
      case 1: objects[pick(rng)]->transform().SetLocalRotation(math::Euler({45.f * unit(rng), 0.f, 30.f * unit(rng)})); break;
      case 2: {
        Transform& moved = objects[pick(rng)]->transform();
        Transform& under = objects[pick(rng)]->transform();
        moved.SetParent(&under, step % 2 == 0);  // refused when it would make a cycle
        break;
      }
      case 3: objects.push_back(&runtime.Instantiate(*objects[pick(rng)])); break;
      default: break;  // reads only
    }
    // Several reads sharing ancestors at one clock, then again once the clock has moved on.
    for (int round = 0; round < 2; ++round) {
      for (int k = 0; k < 6; ++k) {
        const Transform& t = objects[pick(rng)]->transform();
        const Read folded = ReadPose(t), reference = FoldFromRoot(t);
        ASSERT_TRUE(SameBits(folded.pose, reference.pose)) << "round " << round << ", read " << k;
        ASSERT_EQ(folded.depth, reference.depth);
        ASSERT_EQ(folded.chain, reference.chain);
      }
      Transform::AdvanceChangeClock();
    }
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
