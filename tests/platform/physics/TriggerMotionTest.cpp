#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/PhysicsTestSupport.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using namespace testing_physics;
using Entries = std::vector<std::string>;

// Trigger contacts between things that did not move are carried over without a test; these are the
// ways a contact changes while one side was still or asleep.
class TriggerMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ContactRecorder::Journal().clear();
    Box(runtime, "Ground", {0, -0.5f, 0}, {40, 1, 40});
  }
  GameObject& Zone(const Vector3& at) {
    GameObject& zone = Box(runtime, "Zone", at, {3, 3, 3});
    zone.GetComponent<Collider>()->SetIsTrigger(true);
    zone.AddComponent<ContactRecorder>();
    return zone;
  }
  // A dynamic crate that has come to rest (asleep) on the ground.
  GameObject& RestingCrate(const Vector3& at) {
    GameObject& crate = Box(runtime, "Crate", at, {1, 1, 1});
    Body(crate);
    crate.AddComponent<ContactRecorder>();
    for (int i = 0; i < 400 && !crate.GetComponent<Rigidbody>()->IsSleeping(); ++i) runtime.Step();
    EXPECT_TRUE(crate.GetComponent<Rigidbody>()->IsSleeping());
    return crate;
  }
  // The trigger entries of the journal (the crate's landing is recorded too).
  Entries journal() const {
    Entries out;
    for (const std::string& e : ContactRecorder::Journal())
      if (e.find(".Collision:") == std::string::npos) out.push_back(e);
    return out;
  }

  Runtime runtime;
};

TEST_F(TriggerMotionTest, BodyThatStartsMovingInsideAStillTriggerLeavesWithOneExit) {
  Zone({0, 1, 0});
  GameObject& crate = RestingCrate({0, 0.5f, 0});
  ASSERT_EQ(journal(), (Entries{"Zone.Enter:Crate", "Crate.Enter:Zone"}));
  runtime.StepFrames(30);  // asleep inside: nothing changes
  EXPECT_EQ(journal().size(), 2u);

  // The exit comes at the step the crate's box clears the zone's (x beyond 1.5 + 0.5), not later.
  crate.GetComponent<Rigidbody>()->SetVelocity({8, 0, 0});
  float exitedAt = -1.f, lastInside = 0.f;
  for (int i = 0; i < 60 && exitedAt < 0.f; ++i) {
    runtime.Step(0.02f);
    const float x = crate.transform().Position().x;
    if (journal().size() > 2) exitedAt = x;
    else lastInside = x;
  }
  EXPECT_GT(exitedAt, 2.f);
  EXPECT_LT(lastInside, 2.f);
  EXPECT_EQ(journal(), (Entries{"Zone.Enter:Crate", "Crate.Enter:Zone", "Zone.Exit:Crate", "Crate.Exit:Zone"}));
}

// A trigger that moves onto a sleeping body enters it and leaves it; the body stays asleep meanwhile.
TEST_F(TriggerMotionTest, TriggerMovedOntoASleepingBodyEntersAndLeaves) {
  struct Case {
    const char* name;
    bool kinematic;  // the trigger rides a kinematic body, else it is a static trigger moved by code
  };
  for (const Case& c : {Case{"static trigger", false}, Case{"trigger on a kinematic body", true}}) {
    SCOPED_TRACE(c.name);
    ContactRecorder::Journal().clear();
    GameObject& crate = RestingCrate({0, 0.5f, 0});
    GameObject& zone = Zone({10, 1.6f, 0});  // clear of the ground, which a kinematic trigger would touch
    if (c.kinematic) Body(zone, true);
    runtime.StepFrames(3);
    ASSERT_EQ(journal(), Entries{});

    zone.transform().SetPosition({0.5f, 1.6f, 0});
    runtime.StepFrames(2);
    EXPECT_EQ(journal(), (Entries{"Zone.Enter:Crate", "Crate.Enter:Zone"}));
    zone.transform().SetPosition({-10, 1.6f, 0});
    runtime.StepFrames(2);
    EXPECT_EQ(journal(), (Entries{"Zone.Enter:Crate", "Crate.Enter:Zone", "Zone.Exit:Crate", "Crate.Exit:Zone"}));
    runtime.Destroy(crate);
    runtime.Destroy(zone);
    runtime.Step();
  }
}

// A layer the matrix keeps apart ends the contact while nothing moves; the layer back starts it again.
TEST_F(TriggerMotionTest, LayerChangeWhileInsideExitsAndEntersAgain) {
  constexpr int kApart = 13;
  runtime.physicsSettings().SetIgnoreCollision(0, kApart, true);
  struct Case {
    const char* name;
    bool changeZone;  // the trigger changes layer, else the body inside does
  };
  for (const Case& c : {Case{"body inside changes layer", false}, Case{"trigger changes layer", true}}) {
    SCOPED_TRACE(c.name);
    ContactRecorder::Journal().clear();
    GameObject& zone = Zone({0, 1, 0});
    GameObject& crate = RestingCrate({0, 0.5f, 0});
    GameObject& changed = c.changeZone ? zone : crate;
    ASSERT_EQ(ContactRecorder::Count("Zone.Enter:Crate"), 1);

    changed.SetLayer(kApart);
    runtime.StepFrames(2);
    EXPECT_EQ(ContactRecorder::Count("Zone.Exit:Crate"), 1);
    EXPECT_EQ(ContactRecorder::Count("Crate.Exit:Zone"), 1);
    changed.SetLayer(0);
    runtime.StepFrames(2);
    EXPECT_EQ(ContactRecorder::Count("Zone.Enter:Crate"), 2);
    EXPECT_EQ(ContactRecorder::Count("Zone.Exit:Crate"), 1);
    runtime.Destroy(crate);
    runtime.Destroy(zone);
    runtime.Step();
  }
}

// A new kinematic body starts asleep, so what comes to rest on it sleeps too; moving it wakes both.
TEST_F(TriggerMotionTest, NewKinematicBodySleepsUntilMovedAndCarriesWhatRestsOnIt) {
  GameObject& platform = Box(runtime, "Platform", {0, 2, 0}, {4, 1, 4});
  Rigidbody& platformBody = Body(platform, true);
  runtime.StepFrames(2);
  EXPECT_TRUE(platformBody.IsSleeping());
  GameObject& crate = RestingCrate({0, 3, 0});
  EXPECT_TRUE(platformBody.IsSleeping());
  EXPECT_NEAR(crate.transform().Position().y, 3.f, 0.05f);

  for (int i = 1; i <= 30; ++i) {
    platformBody.MovePosition({0, 2.f - 0.02f * static_cast<float>(i), 0});
    runtime.Step(0.02f);
    if (i == 1) {
      EXPECT_FALSE(platformBody.IsSleeping());
    }
  }
  runtime.StepFrames(10);
  EXPECT_FALSE(crate.GetComponent<Rigidbody>()->IsSleeping());
  EXPECT_NEAR(crate.transform().Position().y, 2.4f, 0.05f);  // rode the platform down
}

// Once still again a kinematic body falls asleep as Bullet's rule has it (two seconds without
// motion), and what rests on it two seconds later (an awake kinematic body keeps its load awake);
// woken by code it does the same.
TEST_F(TriggerMotionTest, AMovedKinematicBodySleepsAgainOnceStillAndSoDoesItsLoad) {
  GameObject& platform = Box(runtime, "Platform", {0, 2, 0}, {4, 1, 4});
  Rigidbody& platformBody = Body(platform, true);
  GameObject& crate = RestingCrate({0, 3, 0});
  Rigidbody& crateBody = *crate.GetComponent<Rigidbody>();
  auto expectBothFallAsleep = [&] {
    int platformAt = -1, crateAt = -1;
    for (int i = 1; i <= 400 && crateAt < 0; ++i) {
      runtime.Step(0.02f);
      if (platformAt < 0 && platformBody.IsSleeping()) platformAt = i;
      if (crateAt < 0 && crateBody.IsSleeping()) crateAt = i;
    }
    EXPECT_GE(platformAt, 95);  // not before two seconds still
    EXPECT_LE(platformAt, 130);
    EXPECT_GE(crateAt, platformAt + 95);
    EXPECT_LE(crateAt, platformAt + 130);
  };

  platformBody.MovePosition({0, 1.99f, 0});
  runtime.Step(0.02f);
  EXPECT_FALSE(platformBody.IsSleeping());
  EXPECT_FALSE(crateBody.IsSleeping());
  expectBothFallAsleep();
  EXPECT_NEAR(crate.transform().Position().y, 2.99f, 0.02f);

  platformBody.WakeUp();
  EXPECT_FALSE(platformBody.IsSleeping());
  runtime.Step(0.02f);
  EXPECT_FALSE(crateBody.IsSleeping());
  expectBothFallAsleep();
}

// A kinematic body moved with MovePosition pushes what is in its way.
TEST_F(TriggerMotionTest, AKinematicBodyMovedAlongItsWayPushesACrate) {
  GameObject& pusher = Box(runtime, "Pusher", {-3, 0.5f, 0}, {1, 1, 1});
  Rigidbody& pusherBody = Body(pusher, true);
  GameObject& crate = RestingCrate({0, 0.5f, 0});
  for (int i = 1; i <= 100; ++i) {
    pusherBody.MovePosition({-3.f + 0.05f * static_cast<float>(i), 0.5f, 0});
    runtime.Step(0.02f);
  }
  // The pusher's front ends at x = 2.5; the crate was shoved ahead of it.
  EXPECT_GT(crate.transform().Position().x, 2.7f);
}

// The trigger tests visit the pairs the broadphase tracks for triggers; a collider destroyed inside a
// trigger, and one made in its place (in memory the other left), are told apart.
TEST_F(TriggerMotionTest, AColliderMadeWhereADestroyedOneWasEntersAsANewOne) {
  Zone({0, 1, 0});
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ContactRecorder::Journal().clear();
    GameObject& crate = RestingCrate({0, 0.5f, 0});
    EXPECT_EQ(journal(), (Entries{"Zone.Enter:Crate", "Crate.Enter:Zone"}));
    runtime.Destroy(crate);
    runtime.StepFrames(2);
    EXPECT_EQ(ContactRecorder::Count("Zone.Exit:Crate"), 1);
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
