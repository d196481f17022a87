/*
 * Checks when a Breakable gives way and what takes its place. The fixture stands a vase on the
 * ground and gives it a replacement template. Tests then either hand OnCollisionEnter a contact
 * made by Hit(), for exact speeds, or drop a ball and let the physics step report the contact. A
 * break deactivates the vase instead of destroying it, so the tests can still compare its
 * transform with that of the replacement.
 */
#include <gtest/gtest.h>

#include <vector>

#include "destruction/Breakable.h"
#include "destruction/DestructionTestSupport.h"
#include "platform/content/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"

namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

class BreakableTest : public ::testing::Test {
 protected:
  // The ground box is one unit thick and centred at -0.5, which puts its surface at y = 0; the
  // vase, centred at 0.5, reaches up to y = 1. Its turn of 30 degrees makes a replacement spawned
  // without the vase's rotation show up.
  BreakableTest() {
    GameObject& ground = runtime.CreateGameObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({20, 1, 20});
    vase = &runtime.CreateGameObject("Vase");
    vase->transform().SetPosition({0, 0.5f, 0});
    vase->transform().SetEulerAngles({0, 30, 0});
    vase->AddComponent<engine::BoxCollider>();
    breakable = &vase->AddComponent<game::Breakable>();
    std::vector<engine::ContentError> errors;
    breakable->_replacement = Ref<GameObject>(runtime.content().LoadTemplate("templates/Broken Vase", errors));
    EXPECT_TRUE(errors.empty());
  }

  std::vector<GameObject*> Replacements() {
    std::vector<GameObject*> found;
    for (GameObject* o : runtime.scenes().GetActiveScene().GetRootGameObjects())
      if (o->Name() == "Broken Vase") found.push_back(o);
    return found;
  }
  // The start height adds the vase's top at 1 and the ball's radius of 0.25, so height is the free
  // gap the ball falls through.
  GameObject& DropBall(float height) {
    GameObject& ball = runtime.CreateGameObject("Ball");
    ball.transform().SetPosition({0, 1.f + 0.25f + height, 0});
    ball.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
    ball.AddComponent<engine::Rigidbody>();
    return ball;
  }
  // A contact as the physics step reports it, at the top of the vase.
  engine::Collision Hit(float speed) const {
    engine::Collision collision;
    collision.relativeVelocity = {0, speed, 0};
    collision.contacts.push_back({Vector3(0, 1, 0), Vector3(0, -1, 0), 0.f, nullptr, nullptr});
    return collision;
  }

  // Declared first, so it exists before the constructor body builds the scene and outlives the two
  // pointers into it.
  engine::Runtime runtime{destruction_test::TownOptions()};
  GameObject* vase = nullptr;
  game::Breakable* breakable = nullptr;
};

TEST_F(BreakableTest, BreaksAtExactlyItsBreakForceAndNotJustBelow) {
  // nextafter gives the largest float below 2, so together with the hit at 2 this shows that the
  // limit itself already breaks the vase.
  breakable->OnCollisionEnter(Hit(std::nextafter(2.f, 0.f)));
  EXPECT_TRUE(vase->ActiveSelf());
  EXPECT_TRUE(Replacements().empty());

  breakable->OnCollisionEnter(Hit(2.f));
  EXPECT_FALSE(vase->ActiveSelf());
  ASSERT_EQ(Replacements().size(), 1u);
  GameObject& broken = *Replacements()[0];
  EXPECT_EQ(broken.transform().Position(), vase->transform().Position());
  EXPECT_NEAR(engine::math::Angle(broken.transform().Rotation(), vase->transform().Rotation()), 0.f, 1e-3f);

  // Every active piece is blown away from the contact point at the top; the hidden one is left.
  std::vector<GameObject*> pieces{&broken};
  for (size_t i = 0; i < broken.ChildCount(); ++i) pieces.push_back(&broken.Child(i));
  std::vector<Vector3> places;
  // The places are noted before the physics step, because the step moves the pieces and the push
  // has to be judged from where they started.
  for (GameObject* piece : pieces) places.push_back(piece->transform().Position());
  runtime.physics().FixedStep(0.02f);
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(pieces[i]->Name());
    const Vector3 pushed = pieces[i]->GetComponent<engine::Rigidbody>()->Velocity();
    if (!pieces[i]->ActiveSelf()) {
      EXPECT_EQ(pushed, Vector3(0.f));
      continue;
    }
    // The contact point in Hit() is (0, 1, 0). A positive dot product means the piece moves away
    // from it, and the bound of 1 demands a distinct push.
    const Vector3 away = glm::normalize(places[i] - Vector3(0, 1, 0));
    EXPECT_GT(glm::dot(pushed, away), 1.f);
  }

  // The handler is called directly on a vase that is already inactive, so Breakable itself has to
  // refuse the second break.
  breakable->OnCollisionEnter(Hit(9.f));
  EXPECT_EQ(Replacements().size(), 1u) << "breaks once";
}

TEST_F(BreakableTest, AFallingBallBreaksItAndAGentleOneDoesNot) {
  // A fall of 0.02 units ends at about 0.6 units per second, well below the limit of 2.
  GameObject& gentle = DropBall(0.02f);
  runtime.StepSeconds(1.f);
  EXPECT_TRUE(vase->ActiveSelf());
  EXPECT_TRUE(Replacements().empty());
  // The gentle ball is removed so that it does not lie between the vase and the next one.
  runtime.Destroy(gentle);

  DropBall(3.f);  // lands at about 7.7 units per second
  runtime.StepSeconds(1.5f);
  EXPECT_FALSE(vase->ActiveSelf());
  EXPECT_EQ(Replacements().size(), 1u);
}

TEST_F(BreakableTest, WithoutAReplacementItStaysWhole) {
  breakable->_replacement.Reset();
  // A speed of 50 is far beyond the limit, so nothing but the missing replacement can keep the
  // vase whole.
  breakable->OnCollisionEnter(Hit(50.f));
  EXPECT_TRUE(vase->ActiveSelf());
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
