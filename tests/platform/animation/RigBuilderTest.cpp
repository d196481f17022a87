/*
 * Builds a small scene, a character with a rig and a head bone whose target sits at a right angle
 * to the bone's forward, and measures how far the head has turned. Each test fills the rig's
 * constraints itself, steps the runtime and then reads the pose, so each expectation sees the
 * result of a whole frame.
 */
#include <gtest/gtest.h>

#include "platform/animation/RigBuilder.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

struct Rig {
  explicit Rig(Runtime& runtime) {
    GameObject& character = runtime.CreateGameObject("Character");
    rig = &character.AddComponent<RigBuilder>();
    head = &runtime.CreateGameObject("Head").transform();
    head->SetParent(&character.transform());
    head->SetLocalPosition({0, 1.6f, 0});
    target = &runtime.CreateGameObject("Target").transform();
    target->SetPosition({5, 1.6f, 0});  // to the head's right
  }
  RigBuilder* rig;
  Transform* head;
  Transform* target;
};

TEST(RigBuilderTest, AimTurnsTheBoneTowardsItsTargetBlendedByWeight) {
  struct Case {
    float weight;
    // The target starts 90 degrees off, so weight 0.5 must leave half of that, 45.
    float angleToTarget;  // degrees left between the bone's forward and the target after a frame
  } cases[] = {{1.f, 0.f}, {0.5f, 45.f}, {0.f, 90.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    Runtime runtime;
    Rig r(runtime);
    r.rig->constraints.push_back({Ref<Transform>(r.head), Ref<Transform>(r.target), c.weight, {0, 0, 1}});
    runtime.Step();
    EXPECT_NEAR(math::Angle(r.head->Forward(), r.target->Position() - r.head->Position()), c.angleToTarget, 0.05f);
  }
}

TEST(RigBuilderTest, SwitchedOffOrIncompleteConstraintsLeaveTheBoneAlone) {
  Runtime runtime;
  Rig r(runtime);
  // The first constraint has no target and the second a zero vector as its last field; neither may
  // turn the bone.
  r.rig->constraints.push_back({Ref<Transform>(r.head), Ref<Transform>(), 1.f, {0, 0, 1}});
  r.rig->constraints.push_back({Ref<Transform>(r.head), Ref<Transform>(r.target), 1.f, {0, 0, 0}});
  runtime.Step();
  EXPECT_NEAR(math::Angle(r.head->Rotation(), math::Identity), 0.f, 1e-3f);

  r.rig->constraints.push_back({Ref<Transform>(r.head), Ref<Transform>(r.target), 1.f, {0, 0, 1}});
  r.rig->SetEnabled(false);
  runtime.Step();
  EXPECT_NEAR(math::Angle(r.head->Rotation(), math::Identity), 0.f, 1e-3f);
  // The two incomplete constraints are still in the list, so this also shows that they don't block
  // the complete one.
  r.rig->SetEnabled(true);
  runtime.Step();
  EXPECT_NEAR(math::Angle(r.head->Forward(), math::Right), 0.f, 0.05f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
