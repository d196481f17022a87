#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/physics/PhysicsTestSupport.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using namespace testing_physics;
using Entries = std::vector<std::string>;

bool Finds(Runtime& runtime, const Vector3& at, const Collider& collider) {
  const auto found = runtime.physics().OverlapSphere(at, 0.2f);
  return std::any_of(found.begin(), found.end(), [&](const Ref<Collider>& c) { return c.Get() == &collider; });
}

// A body's collider on a child object (an arm, a fragment) is taken away from it, as a ragdoll or a
// breaking prop does: from then on it belongs to where it went, for queries, motion and triggers.
TEST(ColliderReparentTest, ColliderMovedAwayFromItsBodyLeavesIt) {
  struct Case {
    const char* name;
    bool toBody;  // under another (kinematic) body, else under a plain object
  };
  for (const Case& c : {Case{"under a plain object", false}, Case{"under another body", true}}) {
    SCOPED_TRACE(c.name);
    ContactRecorder::Journal().clear();
    Runtime runtime;
    GameObject& zone = Box(runtime, "Zone", {2, 0, 0}, {2, 2, 2});
    zone.GetComponent<Collider>()->SetIsTrigger(true);
    zone.AddComponent<ContactRecorder>();
    GameObject& torso = runtime.CreateGameObject("Torso");
    Rigidbody& torsoBody = Body(torso);
    torsoBody.SetUseGravity(false);
    GameObject& arm = Box(runtime, "Arm", {2, 0, 0}, {1, 1, 1});
    arm.transform().SetParent(&torso.transform());
    Collider& armCollider = *arm.GetComponent<Collider>();
    GameObject& holder = runtime.CreateGameObject("Holder");
    holder.transform().SetPosition({10, 5, 0});
    Rigidbody* holderBody = c.toBody ? &Body(holder, true) : nullptr;
    runtime.StepFrames(3);
    ASSERT_EQ(ContactRecorder::Journal(), (Entries{"Zone.Enter:Arm"}));
    ASSERT_EQ(armCollider.attachedRigidbody(), &torsoBody);

    arm.transform().SetParent(&holder.transform());
    EXPECT_EQ(armCollider.attachedRigidbody(), holderBody);
    // The holder takes the arm out of the zone; the torso flies off the other way.
    holder.transform().SetPosition({10, 25, 0});
    torsoBody.SetVelocity({0, -10, 0});
    runtime.StepFrames(10);

    const Vector3 armAt = arm.transform().Position();
    EXPECT_NEAR(armAt.y, 20.f, 1e-4f);
    EXPECT_TRUE(Finds(runtime, armAt, armCollider));
    EXPECT_FALSE(Finds(runtime, torso.transform().Position() + Vector3(2, 0, 0), armCollider));
    // Without a body the arm is static, and a static collider meets no trigger: it left the zone
    // either way, and says so once.
    EXPECT_EQ(ContactRecorder::Journal(), (Entries{"Zone.Enter:Arm", "Zone.Exit:Arm"}));
  }
}

// Moving a collider within its body's tree reshapes the body rather than detaching it.
TEST(ColliderReparentTest, ColliderMovedWithinItsBodyStaysAndFollows) {
  Runtime runtime;
  GameObject& torso = runtime.CreateGameObject("Torso");
  Rigidbody& body = Body(torso);
  body.SetUseGravity(false);
  GameObject& shoulder = runtime.CreateGameObject("Shoulder");
  shoulder.transform().SetParent(&torso.transform());
  GameObject& arm = Box(runtime, "Arm", {2, 0, 0}, {1, 1, 1});
  arm.transform().SetParent(&torso.transform());
  runtime.StepFrames(2);

  arm.transform().SetParent(&shoulder.transform());
  arm.transform().SetLocalPosition({0, 3, 0});
  EXPECT_EQ(arm.GetComponent<Collider>()->attachedRigidbody(), &body);
  runtime.StepFrames(2);
  EXPECT_TRUE(Finds(runtime, {0, 3, 0}, *arm.GetComponent<Collider>()));
  EXPECT_FALSE(Finds(runtime, {2, 0, 0}, *arm.GetComponent<Collider>()));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
