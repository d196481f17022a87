// The bomb the player throws, as shipped: its template and kind in flight from the soldier's hand on
// flat ground, and the blast as the explosion template pushes what lies near it. The launch speed is
// worked for a body that only falls, so the shipped template has to fly like one.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "combat/Bomb.h"
#include "combat/BombData.h"
#include "combat/ProjectileUtils.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/PhysicsSettings.h"
#include "platform/runtime/Runtime.h"
#include "player/Player.h"

namespace game {
namespace {

using engine::Vector3;

class ShippedContentBombTest : public ::testing::Test {
 protected:
  // Flat ground with its top at y = 0.
  void SetUp() override {
    engine::RuntimeOptions options;
    options.contentDir = GRENADIER_CONTENT_DIR;
    options.dataDir = data.str();
    runtime = std::make_unique<engine::Runtime>(options);
    engine::GameObject& ground = runtime->CreateGameObject("Ground");
    ground.SetLayer(runtime->physicsSettings().NameToLayer("Ground"));
    ground.transform().SetPosition({0.f, -0.5f, 0.f});
    ground.AddComponent<engine::BoxCollider>().SetSize({80.f, 1.f, 80.f});
  }

  // The shipped soldier, standing at the origin.
  void SpawnSoldier() {
    engine::GameObject* soldierTemplate = runtime->content().LoadResource("Soldier");
    ASSERT_NE(soldierTemplate, nullptr);
    soldier = runtime->Instantiate(*soldierTemplate, Vector3(0.f), engine::math::Identity).GetComponent<Player>();
    ASSERT_TRUE(soldier && soldier->GetBombData() && soldier->GetBombData()->bombPrefab && soldier->bombSlot);
    runtime->Step();
  }

  // A bomb of the soldier's kind released from its hand as a throw releases it, at 45 degrees towards
  // target, and left without a fuse so that its flight can be watched to the ground at any distance.
  engine::Rigidbody& Throw(const Vector3& target) {
    const Vector3 start = soldier->bombSlot->transform().Position();
    engine::GameObject& made = runtime->Instantiate(*soldier->GetBombData()->bombPrefab, start, engine::math::Identity);
    made.GetComponent<Bomb>()->SetIsThrown(true);
    auto* body = made.GetComponent<engine::Rigidbody>();
    const float speed = ProjectileUtils::CalculateSpeedFromAngle(start, target, 45.f);
    body->SetVelocity(ProjectileUtils::ConvertSpeedToVector3(start, target, speed, 45.f));
    body->SetAngularVelocity({6.f, -4.f, 9.f});
    return *body;
  }

  engine::GameObject& Spawn(const std::string& name, const Vector3& position) {
    engine::GameObject* original = runtime->content().LoadResource(name);
    EXPECT_NE(original, nullptr) << name;
    return runtime->Instantiate(*original, position, engine::math::Identity);
  }

  test_support::TempDir data;
  std::unique_ptr<engine::Runtime> runtime;
  Player* soldier = nullptr;
};

TEST_F(ShippedContentBombTest, AThrownBombComesDownWhereItWasAimed) {
  ASSERT_NO_FATAL_FAILURE(SpawnSoldier());
  for (const float distance : {6.f, 8.f, 10.f, 12.f, 14.f}) {
    for (const float bearing : {0.f, 130.f, 250.f}) {
      SCOPED_TRACE(testing::Message() << distance << " m at bearing " << bearing);
      const float b = bearing * engine::math::Deg2Rad;
      const Vector3 target{distance * std::sin(b), 0.f, distance * std::cos(b)};
      // The soldier throws only at what it faces.
      soldier->movementRoot->transform().SetRotation(engine::math::Euler(0.f, bearing, 0.f));
      engine::Rigidbody& body = Throw(target);
      engine::Ref<engine::Rigidbody> bomb(&body);
      const float radius = body.GetComponent<engine::SphereCollider>()->Radius();
      bool landed = false;
      for (int frame = 0; frame < 300 && bomb && !landed; ++frame) {
        runtime->Step();
        landed = bomb->transform().Position().y <= radius + 0.05f;
      }
      ASSERT_TRUE(landed) << "never came down";
      const Vector3 at = bomb->transform().Position();
      EXPECT_LT(std::hypot(at.x - target.x, at.z - target.z), 0.5f)
          << "came down at " << at.x << ", " << at.z << " instead of " << target.x << ", " << target.z;
      runtime->Destroy(bomb->gameObject());
      runtime->Step();
    }
  }
}

// A blast throws the rubble about, but not the next bombs on the ground nor the dog tags just dropped:
// those are to burst and be collected where they lie.
TEST_F(ShippedContentBombTest, TheBlastPushesRubbleButNotBombsOrDogTags) {
  const Vector3 centre{0.f, 0.3f, 12.f};
  struct Case {
    const char* name;
    Vector3 offset;
    bool pushed;
  };
  const Case cases[] = {
      {"Bomb", {2.f, 0.f, 0.f}, false},
      {"Dog Tag", {-2.f, 0.f, 0.f}, false},
      {"Dog Tag", {0.f, 0.f, 1.f}, false},
      {"Debris Chunk", {0.f, 0.f, -2.f}, true},
  };
  std::vector<engine::Ref<engine::Rigidbody>> bodies;
  for (const Case& c : cases) {
    engine::GameObject& made = Spawn(c.name, centre + c.offset);
    if (auto* bomb = made.GetComponent<Bomb>()) bomb->SetIsThrown(true);  // on the ground, no fuse
    bodies.emplace_back(made.GetComponent<engine::Rigidbody>());
  }
  runtime->StepSeconds(1.f);  // settled
  Spawn("Bomb Explosion", centre);
  runtime->StepFrames(3);
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(bodies[i]);
    const float speed = glm::length(bodies[i]->Velocity());
    if (cases[i].pushed) EXPECT_GT(speed, 2.f);
    else EXPECT_LT(speed, 0.5f);
  }
}

// Dropped items ignore one another: a heap of dog tags costs no contacts and none props another up.
// (No soldier here: it would collect them.)
TEST_F(ShippedContentBombTest, DogTagsFallThroughEachOther) {
  engine::GameObject& below = Spawn("Dog Tag", {3.f, 0.2f, 3.f});
  runtime->StepSeconds(1.f);
  const float resting = below.transform().Position().y;
  engine::GameObject& above = Spawn("Dog Tag", {3.f, 1.f, 3.f});
  runtime->StepSeconds(1.5f);
  EXPECT_NEAR(above.transform().Position().y, resting, 0.02f) << "came to rest on the tag below";
}

}  // namespace
}  // namespace game
