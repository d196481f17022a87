// The soldier's sensing areas, relay, guide arrow and animation-event receiver on the yard.

#include <vector>

#include "combat/CombatTestSupport.h"
#include "core/CameraManager.h"
#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "player/CharacterAnimationEventReceiver.h"
#include "player/ColliderTriggerEventReceiver.h"
#include "player/PlayerArrow.h"
#include "player/PlayerFootprint.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector3;

// Both the level state and the sensor checks depend on callbacks from stepped frames, so each test
// changes the scene first, steps, and then reads the result.
class PlayerAreasTest : public combat_test::CombatTest {
 protected:
  void SetUp() override {
    Start(13);
    EnterYard();
  }
  // A solid static box named `name` where the soldier's body trigger overlaps it.
  void Touch(const std::string& name, const Vector3& at = {0, 1, 0}) {
    Box(name, at, Vector3(0.3f), "Default");
    // Box only places the collider. The contact reaches the soldier while frames run, so a check
    // made without these steps would pass for any name.
    runtime->StepFrames(2);
  }
};

TEST_F(PlayerAreasTest, OnlyAnObjectNamedExactlyPortalFinishesTheLevel) {
  // Near misses in case, suffix and leading space come first, because a stopped level would leave
  // nothing to tell them apart by. Their boxes stay in place when the exact name is tried.
  for (const char* name : {"portal", "PORTAL", "Portal 2", " Portal"}) {
    Touch(name);
    EXPECT_FALSE(gm->IsStop()) << name;
  }
  Touch("Portal");
  EXPECT_TRUE(gm->IsStop());
}

TEST_F(PlayerAreasTest, TheRelayForwardsContactsOnItsLayersButNeverLayer31) {
  engine::GameObject& sensor = runtime->CreateGameObject("Sensor");
  sensor.transform().SetPosition({80, 1, 80});
  sensor.AddComponent<engine::SphereCollider>().SetRadius(2.f);
  sensor.GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
  auto& relay = sensor.AddComponent<ColliderTriggerEventReceiver>();
  // All 32 bits are set, bit 31 included, so the mask cannot be what keeps the layer 31 visitor
  // out of the list.
  relay.layerMask.value = 0xffffffffu;
  std::vector<std::string> entered, left;
  relay.onTriggerEnter.AddListener([&](engine::Collider& c) { entered.push_back(c.gameObject().Name()); });
  relay.onTriggerExit.AddListener([&](engine::Collider& c) { left.push_back(c.gameObject().Name()); });
  // Visitors appear at the sensor's own centre, well inside its radius of 2, so the overlap exists
  // from their first frame. The kinematic body keeps gravity from pulling them out again.
  auto visitor = [&](const std::string& name, int layer) -> engine::GameObject& {
    engine::GameObject& o = runtime->CreateGameObject(name);
    o.SetLayer(layer);
    o.transform().SetPosition({80, 1, 80});
    o.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    o.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    return o;
  };
  // This one is created first and stays inside, so a forwarded contact would show up as an extra
  // entry in `entered`.
  visitor("On 31", 31);
  engine::GameObject& enemyLayer = visitor("On Enemy", Layer("Enemy"));
  runtime->StepFrames(3);
  EXPECT_EQ(entered, std::vector<std::string>{"On Enemy"});
  // The move is 15 along x and 20 along z, 25 units in all, far beyond the summed radii of 2.2, so
  // the exit is certain.
  enemyLayer.transform().SetPosition({95, 1, 60});
  runtime->StepFrames(3);
  EXPECT_EQ(left, std::vector<std::string>{"On Enemy"});
}

TEST_F(PlayerAreasTest, TheArrowPointsAtTheGoalOffScreenAndOpensThePortalWhenNoEnemyIsLeft) {
  engine::GameObject& eye = runtime->CreateGameObject("Camera");
  eye.transform().SetPosition({0, 30, 0});
  // The camera looks straight down from a height of 30. With a 40 degree field of view it sees
  // about 30 × tan 20° = 10.9 units of ground either way along z, so z = 40 is off screen while
  // (3, 0, 3) and z = -5 are on it.
  eye.transform().SetEulerAngles({90, 0, 0});
  auto& camera = eye.AddComponent<engine::Camera>();
  camera.SetFieldOfView(40.f);
  eye.AddComponent<CameraManager>().main = &camera;
  engine::GameObject& arrowObject = runtime->CreateGameObject("Arrow");
  engine::GameObject& sprite = runtime->CreateGameObject("Sprite");
  // Visibility and colour are read from this child, while direction and height are read from the
  // parent that carries the arrow component.
  sprite.transform().SetParent(&arrowObject.transform());
  auto& renderer = sprite.AddComponent<engine::SpriteRenderer>();
  arrowObject.AddComponent<PlayerArrow>();
  const engine::Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
  engine::GameObject& portal = *gm->portalObject;

  Enemy& far = SpawnEnemy({0, 0, 40});
  runtime->StepFrames(2);
  EXPECT_TRUE(renderer.Enabled()) << "the only enemy is off screen";
  EXPECT_EQ(renderer.GetColor(), red);
  EXPECT_FALSE(portal.ActiveSelf());
  // The heading is level: forward stays on +z within 0.1 degree although the arrow sits at y -3.5
  // and the enemy was placed at y 0.
  EXPECT_NEAR(engine::math::Angle(arrowObject.transform().Forward(), {0, 0, 1}), 0.f, 0.1f);
  EXPECT_FLOAT_EQ(arrowObject.transform().Position().y, -3.5f);

  // One visible enemy is enough to hide the arrow, even with the other still out of view.
  Enemy& near = SpawnEnemy({3, 0, 3});
  runtime->StepFrames(2);
  EXPECT_FALSE(renderer.Enabled()) << "an enemy is on screen, another is not";

  // Both must be dead before the goal changes from enemy to portal. A single frame then opens the
  // portal and turns the arrow green.
  near.SetHP(0);
  far.SetHP(0);
  runtime->Step();
  EXPECT_TRUE(portal.ActiveSelf());
  EXPECT_TRUE(renderer.Enabled()) << "the portal is off screen";
  EXPECT_EQ(renderer.GetColor(), green);
  EXPECT_LT(engine::math::Angle(arrowObject.transform().Forward(), portal.transform().Position() -
                                                                      arrowObject.transform().Position()),
            0.1f);

  // Bringing the goal into view hides the arrow but must not close the portal again.
  portal.transform().SetPosition({0, 0, -5});
  runtime->Step();
  EXPECT_FALSE(renderer.Enabled()) << "all dead and the portal on screen";
  EXPECT_TRUE(portal.ActiveSelf());
}

TEST_F(PlayerAreasTest, FootstepEventsLeaveOneFootprintUnderTheSteppingFoot) {
  // The receiver is looked up on the animator's own object, where animation events are delivered.
  auto* receiver = soldier->animator->GetComponent<CharacterAnimationEventReceiver>();
  ASSERT_NE(receiver, nullptr);
  PlayerFootprint& prints = *receiver->footprint;
  auto* ps = prints.GetComponent<engine::ParticleSystem>();
  receiver->OnFootstepL();
  ASSERT_EQ(ps->ParticleCount(), 1);
  // No frame runs between the event and this check, so the particle has neither moved nor aged and
  // must lie at the foot itself. The second print is appended, which is why index 1 belongs to the
  // right foot.
  EXPECT_LT(engine::math::Distance(ps->WorldPosition(ps->Particles()[0]), prints.footL->transform().Position()), 1e-4f);
  receiver->OnFootstepR();
  ASSERT_EQ(ps->ParticleCount(), 2);
  EXPECT_LT(engine::math::Distance(ps->WorldPosition(ps->Particles()[1]), prints.footR->transform().Position()), 1e-4f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
