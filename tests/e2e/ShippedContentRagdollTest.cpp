// A shipped enemy killed on flat ground: its ragdoll falls, comes to rest and sleeps, so dead bodies
// neither twitch on screen nor keep the physics busy for the rest of the level.

#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "combat/Enemy.h"
#include "fx/FXRagdoll.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/PhysicsSettings.h"
#include "platform/runtime/Runtime.h"

namespace game {
namespace {

using engine::Vector3;

// Bones awake and the fastest bone's speed (m/s) and spin (rad/s).
struct Motion {
  // Zero means that the whole body has gone to sleep, which is what the test waits for.
  int awake = 0;
  float speed = 0.f, spin = 0.f;
};

// Speed and spin are separate maxima and may come from different bones. The spin serves only the
// failure message.
Motion MotionOf(const FXRagdoll& ragdoll) {
  Motion m;
  for (const engine::Ref<engine::Rigidbody>& bone : ragdoll.rigidbodies) {
    // An empty reference is skipped and counts neither as awake nor towards the maxima.
    if (!bone) continue;
    if (!bone->IsSleeping()) ++m.awake;
    m.speed = std::max(m.speed, glm::length(bone->Velocity()));
    m.spin = std::max(m.spin, glm::length(bone->AngularVelocity()));
  }
  return m;
}

TEST(ShippedContentRagdollTest, AKilledEnemyFallsAndComesToRest) {
  for (const char* kind : {"Enemy Rifleman", "Enemy Grenadier", "Enemy Veteran"}) {
    SCOPED_TRACE(kind);
    // Declared before the runtime, so the directory outlives it: locals are destroyed in reverse
    // order at the end of each round.
    test_support::TempDir data;
    engine::RuntimeOptions options;
    options.contentDir = GRENADIER_CONTENT_DIR;
    options.dataDir = data.str();
    auto runtime = std::make_unique<engine::Runtime>(options);
    engine::GameObject& ground = runtime->CreateGameObject("Ground");
    ground.SetLayer(runtime->physicsSettings().NameToLayer("Ground"));
    // The box is 1 high and centred at -0.5, which puts its top at y = 0, where the enemy stands.
    ground.transform().SetPosition({0.f, -0.5f, 0.f});
    ground.AddComponent<engine::BoxCollider>().SetSize({80.f, 1.f, 80.f});
    engine::GameObject* original = runtime->content().LoadResource(kind);
    ASSERT_NE(original, nullptr);
    engine::GameObject& enemy = runtime->Instantiate(*original, Vector3(0.f), engine::math::Identity);
    runtime->StepFrames(10);
    auto* ragdoll = enemy.GetComponent<FXRagdoll>();
    auto* body = enemy.GetComponent<Enemy>();
    ASSERT_TRUE(ragdoll && body);
    ASSERT_FALSE(ragdoll->rigidbodies.empty());
    body->SetHP(0);

    // Half a second after death the body must be moving, which shows that the ragdoll took over;
    // otherwise a body that never fell could pass as one at rest.
    runtime->StepSeconds(0.5f);
    const Motion falling = MotionOf(*ragdoll);
    EXPECT_GT(falling.speed, 0.5f) << "the body falls";
    // Six seconds after death in total, every bone present must be asleep.
    runtime->StepSeconds(5.5f);
    const Motion resting = MotionOf(*ragdoll);
    EXPECT_EQ(resting.awake, 0) << "fastest bone " << resting.speed << " m/s, " << resting.spin << " rad/s";
    for (const engine::Ref<engine::Rigidbody>& bone : ragdoll->rigidbodies) {
      if (!bone) continue;
      // Sleep alone would also fit a body frozen upright, so each bone must be below 1 m as well.
      EXPECT_LT(bone->Position().y, 1.f) << bone->gameObject().Name() << " lies on the ground";
    }
  }
}

}  // namespace
}  // namespace game
