// What the shipped soldier and enemies show on the ground of a level: the detection ring lies flat
// round the soldier in its own material, the guide arrow lies on the ground and is drawn once every
// enemy is out of view, and living enemies let loose debris fall through them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "e2e/ShippedSceneLoad.h"
#include "combat/Enemy.h"
#include "core/CameraManager.h"
#include "core/GameManager.h"
#include "fx/CircleLineRenderer.h"
#include "platform/content/Content.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/PhysicsSettings.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"
#include "platform/render/GlTestSupport.h"
#include "player/Player.h"

namespace app {
namespace {

using engine::Vector2;
using engine::Vector3;

class ShippedContentViewTest : public ::testing::Test {
 protected:
  void Load(const std::string& scene, int width = 540, int height = 960) {
    LoadShippedScene(runtime, data.str(), scene, width, height);
    ASSERT_TRUE(game::GameManager::instance && game::GameManager::instance->player) << scene;
  }
  game::Player& Soldier() const { return *game::GameManager::instance->player; }
  // Holds the joystick pushed to the right until stop() holds or the frames run out.
  void WalkEastUntil(int frames, const std::function<bool()>& stop) {
    const float w = static_cast<float>(runtime->screen().Width()), h = static_cast<float>(runtime->screen().Height());
    runtime->input().QueuePointerDown(0, {0.4f * w, 0.3f * h});
    runtime->Step();
    runtime->input().QueuePointerMove(0, {0.7f * w, 0.3f * h});
    for (int i = 0; i < frames && !stop(); ++i) runtime->Step();
    runtime->input().QueuePointerUp(0, {0.7f * w, 0.3f * h});
    runtime->Step();
  }

  test_support::TempDir data;
  std::unique_ptr<engine::Runtime> runtime;
};

TEST_F(ShippedContentViewTest, TheDetectionRingLiesFlatOnTheGroundInItsMaterialAndIsWholeRoundItsSeam) {
  Load("SC Level 1");
  const game::CircleLineRenderer* ring = Soldier().detectAreaCircle.Get();
  ASSERT_NE(ring, nullptr);
  const auto* line = ring->GetComponent<engine::LineRenderer>();
  ASSERT_NE(line, nullptr);
  std::vector<Vector3> points;
  line->WorldPoints(points);
  ASSERT_GT(points.size(), 8u);

  // Flat: every point within 2 degrees of the ring's horizontal plane, seen from its centre.
  const Vector3 centre = Soldier().transform().Position();
  float lowest = points[0].y, highest = points[0].y;
  for (const Vector3& p : points) {
    lowest = std::min(lowest, p.y);
    highest = std::max(highest, p.y);
  }
  EXPECT_LE(highest - lowest, 2.f * ring->radius * std::sin(2.f * engine::math::Deg2Rad))
      << "the ring stands " << highest - lowest << " tall";
  EXPECT_GE(lowest, centre.y) << "under the ground";
  EXPECT_LT(highest, centre.y + 0.2f) << "above the soldier's feet";

  ASSERT_TRUE(ring->plainMaterial && ring->dottedMaterial);
  ASSERT_NE(line->sharedMaterial(), nullptr) << "no material";
  EXPECT_EQ(line->sharedMaterial()->MainTextureScale().x, ring->isDotted ? ring->s : 1.f);

  // Closed by its repeated first point: no segment of zero length, and the seam keeps its round caps.
  for (size_t i = 1; i < points.size(); ++i)
    EXPECT_GT(glm::distance(points[i - 1], points[i]), 1e-3f) << "segment " << i << " has no length";
  engine::LineMesh mesh;
  line->BuildMesh(engine::Camera::main()->transform().Position(), mesh);
  EXPECT_EQ(mesh.vertices.size(), 2 * points.size() + 2 * (1 + game::CircleLineRenderer::NUM_CAP_VERTICES));
}

// The arrow's object is held 3.5 below the ground; the sprite it turns must still lie on the ground,
// and show in a picture of the level once the soldier has walked away from every enemy.
TEST_F(ShippedContentViewTest, TheGuideArrowLiesOnTheGroundAndIsDrawnWhenNoEnemyIsInView) {
  render_test::OffscreenRenderer renderer(540, 960);
  ASSERT_TRUE(renderer.Ready());
  Load("SC Level 1", 540, 960);
  engine::Transform* arrow = Soldier().transform().Find("Guide Arrow/Arrow Sprite");
  ASSERT_NE(arrow, nullptr);
  auto* sprite = arrow->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  const game::CameraManager& cameras = *game::CameraManager::instance;

  WalkEastUntil(10 * 60, [&] { return !cameras.HasEnemyInCamera(); });
  ASSERT_FALSE(cameras.HasEnemyInCamera());
  runtime->Step();
  ASSERT_TRUE(sprite->Enabled()) << "no enemy in view: the arrow points the way";
  const Vector3 at = arrow->Position();
  EXPECT_NEAR(at.y, Soldier().transform().Position().y, 0.1f) << "the arrow is not on the ground";
  EXPECT_NEAR(glm::dot(arrow->Forward(), engine::Vector3(0.f, 1.f, 0.f)), -1.f, 0.02f) << "not lying flat";

  // Drawn: the arrow's red where the camera puts its centre, and not when it is hidden.
  const Vector3 screen = engine::Camera::main()->WorldToScreenPoint(at);
  const render_test::Picture shown = renderer.Draw(*runtime);
  const engine::Color seen = shown.At(Vector2(screen.x, screen.y));
  EXPECT_GT(seen.r, 0.6f) << "at " << screen.x << ", " << screen.y;
  EXPECT_LT(seen.g, 0.3f);
  sprite->SetEnabled(false);
  const render_test::Picture hidden = renderer.Draw(*runtime);
  EXPECT_FALSE(render_test::Near(hidden.At(Vector2(screen.x, screen.y)), seen, 0.05f)) << "the red was not the arrow";
}

// A living enemy's bones follow its animation as triggers; a piece of rubble falls through them to the
// ground instead of bouncing off. Once dead, the body is solid.
TEST_F(ShippedContentViewTest, RubbleFallsThroughALivingEnemyWhoseBodyTurnsSolidAtDeath) {
  for (const char* kind : {"Enemy Rifleman", "Enemy Veteran", "Enemy Grenadier"}) {
    SCOPED_TRACE(kind);
    Load("SC Level 1");
    engine::GameObject* original = runtime->content().LoadResource(kind);
    ASSERT_NE(original, nullptr);
    const Vector3 spot{20.f, 0.f, -20.f};
    engine::GameObject& enemy = runtime->Instantiate(*original, spot, engine::math::Identity);
    runtime->StepFrames(2);
    auto drop = [&] {
      engine::GameObject* chunk = runtime->content().LoadResource("Debris Chunk");
      engine::GameObject& piece = runtime->Instantiate(*chunk, spot + Vector3(0.f, 3.f, 0.1f), engine::math::Identity);
      piece.transform().SetLocalScale(Vector3(0.2f));
      return engine::Ref<engine::GameObject>(&piece);
    };
    engine::Ref<engine::GameObject> through = drop();
    runtime->StepSeconds(1.f);
    ASSERT_TRUE(through);
    EXPECT_LT(through->transform().Position().y, 0.2f) << "stopped on the living body";  // it rests at 0.1

    enemy.GetComponent<game::Enemy>()->SetHP(0);
    runtime->StepSeconds(2.f);
    for (const auto* collider : enemy.GetComponentsInChildren<engine::Collider>()) {
      if (collider->gameObject().Layer() != runtime->physicsSettings().NameToLayer("Ragdoll")) continue;
      EXPECT_FALSE(collider->IsTrigger()) << collider->gameObject().Name() << " of the dead body";
    }
  }
}

}  // namespace
}  // namespace app
