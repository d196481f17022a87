/*
 * Follows trigger and collision events from the physics step to the components that hear them. A
 * fixture sets up a static trigger zone and a kinematic visitor, both with recorders, and the
 * tests move, disable or destroy one of them and then read the shared journal. Many checks compare
 * the journal as a whole, so the order of events counts as well as their number. Others call the
 * change and check before stepping again, which pins down events that must arrive during the call
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/PhysicsTestSupport.h"
#include "platform/object/Reflection.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using namespace testing_physics;
using Entries = std::vector<std::string>;

// Shared scene for the trigger tests. The runtime owns the objects; the two pointers only refer to
// them.
class TriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ContactRecorder::Journal().clear();
    // Has no body, so it is a static trigger. It spans -1 to 1 on each axis.
    zone = &Box(runtime, "Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    zone->AddComponent<ContactRecorder>();
    visitor = &Ball(runtime, "Visitor", {5, 0, 0}, 0.5f);
    // Kinematic, so it stays where the test puts it instead of falling, while still counting as a
    // body the zone can notice.
    Body(*visitor, true);
    visitor->AddComponent<ContactRecorder>();
  }
  const Entries& journal() const { return ContactRecorder::Journal(); }

  Runtime runtime;
  GameObject* zone = nullptr;
  GameObject* visitor = nullptr;
};

TEST_F(TriggerTest, EnterAndExitReachBothSidesOnceEach) {
  runtime.StepFrames(3);
  EXPECT_TRUE(journal().empty());
  visitor->transform().SetPosition({0.5f, 0, 0});
  // Ten frames inside must add nothing after the first enter.
  runtime.StepFrames(10);
  EXPECT_EQ(journal(), (Entries{"Zone.Enter:Visitor", "Visitor.Enter:Zone"}));
  visitor->transform().SetPosition({5, 0, 0});
  runtime.StepFrames(10);
  EXPECT_EQ(journal(), (Entries{"Zone.Enter:Visitor", "Visitor.Enter:Zone", "Zone.Exit:Visitor", "Visitor.Exit:Zone"}));
  // Coming back counts as a new contact, with an enter of its own.
  visitor->transform().SetPosition({-0.5f, 0, 0});
  runtime.StepFrames(2);
  EXPECT_EQ(ContactRecorder::Count("Zone.Enter:Visitor"), 2);
}

// However the visitor's contact ends, the zone hears exactly one exit; the visitor's own side hears
// it only while its object stays active.
TEST_F(TriggerTest, ContactEndsWithOneExitWhateverEndsIt) {
  struct Case {
    const char* name;
    // A plain function pointer, so the cases below can use only lambdas that capture nothing.
    void (*end)(Runtime&, GameObject&);
    bool visitorHears;
  };
  // The visitor hears its exit when only its collider is disabled or its body removed. In the last
  // case the collider stays in place, but a static collider in a static trigger is no contact.
  const Case cases[] = {
      {"deactivated", [](Runtime&, GameObject& v) { v.SetActive(false); }, false},
      {"collider disabled", [](Runtime&, GameObject& v) { v.GetComponent<Collider>()->SetEnabled(false); }, true},
      {"collider destroyed", [](Runtime& r, GameObject& v) { r.Destroy(*v.GetComponent<Collider>()); }, false},
      {"object destroyed", [](Runtime& r, GameObject& v) { r.Destroy(v); }, false},
      {"body removed and collider static", [](Runtime& r, GameObject& v) { r.Destroy(*v.GetComponent<Rigidbody>()); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactRecorder::Journal().clear();
    GameObject& v = Ball(runtime, "V", {0, 0, 0.5f}, 0.5f);
    // Reads as missing once the object is destroyed, so the cleanup below can tell whether the
    // case has already removed it.
    Ref<GameObject> ref(v);
    Body(v, true);
    v.AddComponent<ContactRecorder>();
    runtime.StepFrames(3);
    ASSERT_EQ(ContactRecorder::Count("Zone.Enter:V"), 1);
    c.end(runtime, v);
    runtime.StepFrames(5);
    EXPECT_EQ(ContactRecorder::Count("Zone.Exit:V"), 1);
    EXPECT_EQ(ContactRecorder::Count("V.Exit:Zone"), c.visitorHears ? 1 : 0);
    // Still one enter: whatever ended the contact, the visitor must not be counted in again.
    EXPECT_EQ(ContactRecorder::Count("Zone.Enter:V"), 1);
    if (ref) runtime.Destroy(*ref);
    runtime.StepFrames(2);
    // Destroying what is left must not produce a second exit.
    EXPECT_EQ(ContactRecorder::Count("Zone.Exit:V"), 1);
  }
}

// Contacts that end leave the others of the trigger as they were; when the trigger goes, the rest end
// in the order the visitors joined, though they took reused slots in the other order.
TEST_F(TriggerTest, ContactsEndedOneByOneLeaveTheRestUntilTheTriggerGoes) {
  // These two are made and destroyed only to leave free slots that the crowd then takes over.
  GameObject& gone0 = Ball(runtime, "Gone0", {9, 0, 0}, 0.1f);
  GameObject& gone1 = Ball(runtime, "Gone1", {9, 0, 0}, 0.1f);
  runtime.StepFrames(1);
  runtime.Destroy(gone0);
  runtime.Destroy(gone1);
  runtime.StepFrames(1);
  std::vector<GameObject*> crowd;
  for (int i = 0; i < 5; ++i) {
    // The centres run from -0.8 to 0.8 in steps of 0.4 with radius 0.1, so all five lie inside the
    // zone without touching each other. They have no recorders, so the journal holds only the
    // zone's entries.
    crowd.push_back(&Ball(runtime, "C" + std::to_string(i), {-0.8f + 0.4f * static_cast<float>(i), 0, 0}, 0.1f));
    Body(*crowd.back(), true);
  }
  runtime.StepFrames(3);
  ASSERT_EQ(journal(), (Entries{"Zone.Enter:C0", "Zone.Enter:C1", "Zone.Enter:C2", "Zone.Enter:C3", "Zone.Enter:C4"}));
  ContactRecorder::Journal().clear();
  // C3 goes before C2, and the exits must follow that order and not the order of joining.
  runtime.Destroy(*crowd[3]);
  runtime.Destroy(*crowd[2]);
  runtime.StepFrames(3);
  EXPECT_EQ(journal(), (Entries{"Zone.Exit:C3", "Zone.Exit:C2"}));
  ContactRecorder::Journal().clear();
  zone->GetComponent<Collider>()->SetEnabled(false);
  // No step runs between disabling the collider and this check, so the exits must be delivered
  // during the call, in the order C0, C1, C4.
  EXPECT_EQ(journal(), (Entries{"Zone.Exit:C0", "Zone.Exit:C1", "Zone.Exit:C4"}));
  runtime.StepFrames(2);
  EXPECT_EQ(journal().size(), 3u);
}

TEST_F(TriggerTest, DeactivatedTriggerTellsWhatWasInsideAndReactivationEntersAgain) {
  visitor->transform().SetPosition({0, 0, 0});
  runtime.StepFrames(3);
  zone->SetActive(false);
  // The visitor is told at once, while the zone is being switched off and before the next step.
  EXPECT_EQ(ContactRecorder::Count("Visitor.Exit:Zone"), 1);
  EXPECT_EQ(ContactRecorder::Count("Zone.Exit:Visitor"), 0);  // an inactive object hears nothing
  runtime.StepFrames(3);
  zone->SetActive(true);
  runtime.StepFrames(3);
  // Reactivation finds the visitor still inside and starts a fresh contact without another exit.
  EXPECT_EQ(ContactRecorder::Count("Visitor.Enter:Zone"), 2);
  EXPECT_EQ(ContactRecorder::Count("Visitor.Exit:Zone"), 1);
}

// A handler that switches off the object it was told about: the exit still comes, once.
class Deactivator : public Component {
  GRENADIER_OBJECT(Deactivator, Component)
 public:
  // Switches the other object off in the middle of delivery, while that object's own enter is
  // still to come.
  void OnTriggerEnter(Collider& other) override { other.gameObject().SetActive(false); }
};
GRENADIER_REFLECT(Deactivator) {}

TEST_F(TriggerTest, HandlerDeactivatingTheOtherSideGetsOneExitAndNoLateEnter) {
  // Joins the recorder already on the zone, so the journal still shows what the zone was told.
  zone->AddComponent<Deactivator>();
  visitor->transform().SetPosition({0, 0, 0});
  runtime.StepFrames(5);
  EXPECT_FALSE(visitor->ActiveSelf());
  EXPECT_EQ(ContactRecorder::Count("Zone.Enter:Visitor"), 1);
  EXPECT_EQ(ContactRecorder::Count("Zone.Exit:Visitor"), 1);
  // The visitor was switched off before its own entry was delivered.
  EXPECT_EQ(ContactRecorder::Count("Visitor.Enter:Zone"), 0);
}

TEST_F(TriggerTest, StaticColliderInsideAStaticTriggerIsNoContact) {
  // Overlaps the zone but has no body. At least one side needs a body for a trigger contact.
  Box(runtime, "Wall", {0.5f, 0, 0}, {1, 1, 1});
  runtime.StepFrames(3);
  EXPECT_EQ(ContactRecorder::Count("Zone.Enter:Wall"), 0);
}

TEST_F(TriggerTest, LayerMatrixFiltersTriggerContacts) {
  runtime.physicsSettings().SetIgnoreCollision(0, 12, true);
  // The layer is set before the visitor moves in, so no contact ever begins and even an exit would
  // be wrong.
  visitor->SetLayer(12);
  visitor->transform().SetPosition({0, 0, 0});
  runtime.StepFrames(3);
  EXPECT_TRUE(journal().empty());
}

TEST_F(TriggerTest, FallingBodyPassesThroughATriggerWithOneEnterAndOneExit) {
  GameObject& rock = Ball(runtime, "Rock", {0, 3, 0}, 0.25f);
  Body(rock);
  runtime.StepSeconds(1.5f);
  // The rock is well below the zone's underside at -1, so the trigger did not hold it up.
  EXPECT_LT(rock.transform().Position().y, -2.f);
  EXPECT_EQ(ContactRecorder::Count("Zone.Enter:Rock"), 1);
  EXPECT_EQ(ContactRecorder::Count("Zone.Exit:Rock"), 1);
}

TEST_F(TriggerTest, TriggerOnAChildOfABodyFollowsItAndTheBodyHearsToo) {
  GameObject& carrier = Ball(runtime, "Carrier", {10, 0, 0}, 0.2f);
  Body(carrier, true);
  carrier.AddComponent<ContactRecorder>();
  GameObject& sensor = Ball(runtime, "Sensor", {10, 0, 0}, 1.f);
  sensor.GetComponent<Collider>()->SetIsTrigger(true);
  // Attached after both are placed at the same point, so the sensor's trigger belongs to the
  // carrier's body.
  sensor.transform().SetParent(&carrier.transform());
  sensor.AddComponent<ContactRecorder>();
  GameObject& post = Box(runtime, "Post", {0, 0, 10}, {0.5f, 3, 0.5f});
  Body(post, true);
  runtime.StepFrames(3);
  EXPECT_TRUE(ContactRecorder::Count("Sensor.Enter:Post") == 0);
  // Only the carrier is moved, and the sensor has to follow. The carrier's own ball spans x from
  // 0.3 to 0.7 and misses the post, which ends at 0.25, so its enter below can come only through
  // the sensor.
  carrier.transform().SetPosition({0.5f, 0, 10});
  runtime.StepFrames(3);
  EXPECT_EQ(ContactRecorder::Count("Sensor.Enter:Post"), 1);
  EXPECT_EQ(ContactRecorder::Count("Carrier.Enter:Post"), 1);
  EXPECT_EQ(sensor.GetComponent<Collider>()->attachedRigidbody(), carrier.GetComponent<Rigidbody>());
}

TEST_F(TriggerTest, CollisionEnterReachesBothSidesWithMirroredNormalsAndImpactVelocity) {
  GameObject& ground = Box(runtime, "Ground", {0, -10.5f, 0}, {10, 1, 10});
  auto& groundRecorder = ground.AddComponent<ContactRecorder>();
  // The rock's underside starts at -8.5 and the ground's top is at -10, which gives the 1.5 units
  // of fall used below.
  GameObject& rock = Ball(runtime, "Rock", {0, -8, 0}, 0.5f);
  auto& rockRecorder = rock.AddComponent<ContactRecorder>();
  Rigidbody& body = Body(rock);
  body.SetVelocity({0, -5, 0});
  runtime.StepSeconds(1.f);
  EXPECT_EQ(ContactRecorder::Count("Rock.Collision:Ground"), 1);
  EXPECT_EQ(ContactRecorder::Count("Ground.Collision:Rock"), 1);
  ASSERT_GT(rockRecorder.lastCollision.contactCount(), 0);
  ASSERT_GT(groundRecorder.lastCollision.contactCount(), 0);
  // Each side gets the normal pointing towards itself: up for the rock, down for the ground.
  EXPECT_GT(rockRecorder.lastCollision.GetContact(0).normal.y, 0.99f);
  EXPECT_LT(groundRecorder.lastCollision.GetContact(0).normal.y, -0.99f);
  // The ground is told of the rock's body, the other party in the contact, as it has none of its
  // own.
  EXPECT_EQ(groundRecorder.lastCollision.rigidbody, &body);
  // The rock fell 1.5 units starting at 5 units per second: sqrt(25 + 2 g h) on impact.
  EXPECT_NEAR(glm::length(rockRecorder.lastCollision.relativeVelocity), std::sqrt(25.f + 2.f * 9.81f * 1.5f), 0.3f);
  // On the rock's side the relative velocity points down, the way the rock was travelling before
  // the impact.
  EXPECT_LT(rockRecorder.lastCollision.relativeVelocity.y, 0.f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
