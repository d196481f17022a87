/*
 * Drives a CharacterMover with a scripted stick and checks where the body ends up after a known
 * time. The fixture puts stick and mover on one body, with a child model that shows the facing; a
 * test places obstacles, sets the axes and steps the runtime. Expected stops are the obstacle's
 * near face less the mover's radius of 0.5, and free distances are speed times time at 5 units a
 * second unless a test changes the speed.
 */
#include <gtest/gtest.h>

#include "platform/character/CharacterInputSource.h"
#include "platform/character/CharacterMover.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// Input under the test's control: the axes keep their values over every step until the test writes
// new ones, so a test must zero an axis to let go of it.
class MoverTestStick : public CharacterInputSource {
  GRENADIER_OBJECT(MoverTestStick, CharacterInputSource)

 public:
  float h = 0.f, v = 0.f;
  float HorizontalAxis() const override { return h; }
  float VerticalAxis() const override { return v; }
};

GRENADIER_REFLECT(MoverTestStick) {}

class CharacterMoverTest : public ::testing::Test {
 protected:
  CharacterMoverTest()
      : body(runtime.CreateGameObject("Soldier")),
        model(runtime.CreateGameObject("Model")),
        stick(body.AddComponent<MoverTestStick>()),
        mover(body.AddComponent<CharacterMover>()) {
    // The model hangs below the body, so the body carries it along while the facing is read from
    // the model's own transform.
    model.transform().SetParent(&body.transform(), false);
    mover.movementRoot = &model.transform();
    mover.SetMoveSpeed(5.f);
    mover.turnSpeed = 0.f;
    // The soldier's own solid collider must not stop it.
    body.AddComponent<BoxCollider>();
  }
  // The position is the centre of the box and the size its full extent: x = 3 with width 1 puts
  // the near face at 2.5. The box is returned so that a test can make it a trigger or give it a
  // Rigidbody.
  GameObject& Box(const char* name, const Vector3& position, const Vector3& size) {
    GameObject& wall = runtime.CreateGameObject(name);
    wall.transform().SetPosition(position);
    wall.AddComponent<BoxCollider>().SetSize(size);
    return wall;
  }

  // Must stay first: members are initialised in declaration order, and the references below are
  // bound to objects this runtime creates. They own nothing and end with it.
  Runtime runtime;
  GameObject& body;
  GameObject& model;
  MoverTestStick& stick;
  CharacterMover& mover;
};

TEST_F(CharacterMoverTest, MovesOnTheGroundPlaneAtItsSpeedAndFacesTheInput) {
  body.transform().SetPosition({0.f, 2.f, 0.f});
  // The input has length 1, so at 5 units a second one second moves it 3 in x and 4 in z. The
  // height of 2 has to stay, as input moves it only on the plane.
  stick.h = 0.6f;
  stick.v = 0.8f;
  runtime.StepSeconds(1.f);
  EXPECT_NEAR(body.transform().Position().x, 3.f, 1e-3f);
  EXPECT_NEAR(body.transform().Position().z, 4.f, 1e-3f);
  EXPECT_FLOAT_EQ(body.transform().Position().y, 2.f);
  EXPECT_NEAR(math::Angle(model.transform().Forward(), {0.6f, 0.f, 0.8f}), 0.f, 1e-2f);

  // Over-long input is cut to length 1; no input leaves the facing alone.
  stick.h = 3.f;
  stick.v = 0.f;
  runtime.StepSeconds(1.f);
  // It starts from x = 3 and gains 5, not the 15 that an uncut input of 3 would give.
  EXPECT_NEAR(body.transform().Position().x, 8.f, 1e-3f);
  stick.h = 0.f;
  runtime.Step();
  EXPECT_NEAR(math::Angle(model.transform().Forward(), math::Right), 0.f, 1e-2f);
}

TEST_F(CharacterMoverTest, AWallStopsItAndItSlidesAlongTheWall) {
  Box("Wall", {3.f, 1.f, 0.f}, {1.f, 3.f, 20.f});  // face at x = 2.5
  Box("Ground", {0.f, -0.5f, 0.f}, {50.f, 1.f, 50.f});  // touched from above: never in the way
  stick.h = 1.f;
  // Two seconds would carry it 10 units in the open, far beyond the wall.
  runtime.StepSeconds(2.f);
  EXPECT_NEAR(body.transform().Position().x, 2.f, 0.01f);  // radius 0.5 from the face
  EXPECT_NEAR(body.transform().Position().z, 0.f, 1e-4f);

  stick.v = 1.f;  // into the wall and along it
  runtime.StepSeconds(1.f);
  EXPECT_NEAR(body.transform().Position().x, 2.f, 0.01f);
  // The diagonal is cut to length 1, so about 0.707 * 5 = 3.5 units a second run along the wall.
  // Blocking the whole move instead of its x part would leave z near 0.
  EXPECT_GT(body.transform().Position().z, 3.f);
}

TEST_F(CharacterMoverTest, AFastMoveDoesNotTunnelThroughAThinWall) {
  Box("Thin", {1.f, 1.f, 0.f}, {0.1f, 3.f, 10.f});
  mover.SetMoveSpeed(200.f);  // 3.3 units in one frame
  stick.h = 1.f;
  runtime.Step();
  // The near face is at 1 - 0.05 = 0.95, so the centre may reach 0.45. The full step ends well
  // past the wall, where a check of the end position alone would find nothing in the way.
  EXPECT_LT(body.transform().Position().x, 0.95f - 0.5f + 0.01f);
}

TEST_F(CharacterMoverTest, SpheresBlockButTriggersAndDynamicBodiesDoNot) {
  GameObject& rock = runtime.CreateGameObject("Rock");
  rock.transform().SetPosition({0.f, 1.f, 4.f});
  rock.AddComponent<SphereCollider>().SetRadius(1.f);
  GameObject& zone = Box("Zone", {0.f, 1.f, -4.f}, {4.f, 4.f, 1.f});
  zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
  GameObject& crate = Box("Crate", {2.f, 1.f, 0.f}, {1.f, 1.f, 1.f});  // would stop it at x = 1
  // Without gravity the crate stays at its height, in the mover's path.
  crate.AddComponent<Rigidbody>().SetUseGravity(false);

  stick.v = 1.f;
  runtime.StepSeconds(2.f);
  EXPECT_NEAR(body.transform().Position().z, 2.5f, 0.02f);  // 1 + 0.5 from the rock's centre
  body.transform().SetPosition(Vector3(0.f));
  stick.v = -1.f;
  runtime.StepSeconds(2.f);
  // Two seconds at speed 5 is 10 units, straight through the trigger at z = -4.
  EXPECT_LT(body.transform().Position().z, -9.f);
  body.transform().SetPosition(Vector3(0.f));
  stick.v = 0.f;
  stick.h = 1.f;
  runtime.StepSeconds(0.5f);
  // Half a second covers 2.5 units, past the x = 1 where a solid crate would hold it.
  EXPECT_GT(body.transform().Position().x, 2.4f) << "a dynamic body is for physics to push, not a wall";
}

TEST_F(CharacterMoverTest, ObstaclesCanComeFromAnotherSource) {
  // The callback appends to the list and ignores the query it is given, so the post is offered
  // wherever the mover is. No collider stands there, which shows that the stop comes from this
  // source.
  mover.SetObstacleSource([](const Vector3&, float, std::vector<CharacterObstacle>& out) {
    CharacterObstacle post;
    post.kind = CharacterObstacle::Kind::Capsule;
    post.radius = 0.25f;
    post.a = {2.f, 0.f, 0.f};
    post.b = {2.f, 3.f, 0.f};
    out.push_back(post);
  });
  stick.h = 1.f;
  runtime.StepSeconds(1.f);
  // The post's centre at 2, less its radius of 0.25 and the mover's 0.5.
  EXPECT_NEAR(body.transform().Position().x, 1.25f, 0.01f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
