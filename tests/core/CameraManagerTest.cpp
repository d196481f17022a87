/*
 * Checks which viewport points count as in view, and whether a camera manager reports living
 * enemies and the portal as visible. One plain test calls the static bounds check directly. The
 * fixture tests instead place objects in a fresh runtime and ask the manager, whose answers depend
 * on its `main` camera and on the enemy area and portal held by the game manager. The fixture
 * therefore wires all of these before a test body runs.
 */
#include <gtest/gtest.h>

#include "combat/Enemy.h"
#include "combat/EnemyArea.h"
#include "core/CameraManager.h"
#include "core/GameManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Runtime.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector3;

// The accepted range is closed on all three axes: x and y from 0 to 1, depth from 0 to the far
// distance. A depth of 100 passes with far at 100, while 100.01 and -0.001 fail.
TEST(CameraManagerViewTest, EdgesCountAsInView) {
  struct Case {
    Vector3 viewport;
    bool inView;
  };
  const float far = 100.f;
  const Case cases[] = {
      {{0.5f, 0.5f, 10.f}, true},     {{0.f, 0.f, 0.f}, true},        {{1.f, 1.f, 100.f}, true},
      {{0.f, 1.f, 50.f}, true},       {{1.f, 0.5f, 0.f}, true},       {{0.5f, 0.5f, -0.001f}, false},
      {{0.5f, 0.5f, 100.01f}, false}, {{-0.0001f, 0.5f, 1.f}, false}, {{1.0001f, 0.5f, 1.f}, false},
      {{0.5f, -0.0001f, 1.f}, false}, {{0.5f, 1.0001f, 1.f}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CameraManager::IsInView(c.viewport, far), c.inView)
        << c.viewport.x << ", " << c.viewport.y << ", " << c.viewport.z;
}

class CameraManagerTest : public ::testing::Test {
 protected:
  // The far distance is set to 50 here, and the depths used by the enemy test are chosen around
  // that number.
  CameraManagerTest() {
    cameraManager = &runtime.CreateGameObject("Camera Manager").AddComponent<CameraManager>();
    engine::GameObject& eye = runtime.CreateGameObject("Main Camera");
    camera = &eye.AddComponent<engine::Camera>();
    camera->SetFarClipPlane(50.f);
    cameraManager->main = camera;
    engine::GameObject& root = runtime.CreateGameObject("Game Manager");
    manager = &root.AddComponent<GameManager>();
    engine::GameObject& enemies = runtime.CreateGameObject("Enemies");
    manager->enemyArea = &enemies.AddComponent<EnemyArea>();
    portal = &runtime.CreateGameObject("Portal");
    manager->portalObject = portal;
  }
  // Parenting under the enemy area is what makes the enemy one the game manager can list; hp 0
  // gives a dead one.
  Enemy& AddEnemy(int hp, const Vector3& position) {
    engine::GameObject& e = runtime.CreateGameObject("Enemy");
    e.transform().SetParent(&manager->enemyArea->transform());
    e.transform().SetPosition(position);
    Enemy& enemy = e.AddComponent<Enemy>();
    enemy.SetHP(hp);
    return enemy;
  }

  engine::Runtime runtime;
  CameraManager* cameraManager = nullptr;
  engine::Camera* camera = nullptr;
  GameManager* manager = nullptr;
  engine::GameObject* portal = nullptr;
};

TEST_F(CameraManagerTest, RegistersWhenCreated) {
  EXPECT_EQ(CameraManager::instance.Get(), cameraManager);
}

TEST_F(CameraManagerTest, OnlyLivingEnemiesInFrontAndWithinRangeCount) {
  EXPECT_FALSE(cameraManager->HasEnemyInCamera());
  AddEnemy(0, {0, 0, 10});    // dead, in plain view
  AddEnemy(5, {0, 0, -10});   // behind
  AddEnemy(5, {0, 0, 60});    // past the far clipping distance
  AddEnemy(5, {200, 0, 10});  // far to the side
  EXPECT_FALSE(cameraManager->HasEnemyInCamera());
  // Depth 49 is just inside the far distance of 50, so this one enemy turns the answer to true
  // although the four rejected ones are still there.
  AddEnemy(5, {0, 0, 49});
  EXPECT_TRUE(cameraManager->HasEnemyInCamera());
  // Without a main camera the answer is false, even with a visible enemy present.
  cameraManager->main = nullptr;
  EXPECT_FALSE(cameraManager->HasEnemyInCamera());
}

TEST_F(CameraManagerTest, PortalCountsWhetherActiveOrNot) {
  portal->transform().SetPosition({0, 0, 20});
  EXPECT_TRUE(cameraManager->HasPortalInCamera());
  portal->SetActive(false);
  EXPECT_TRUE(cameraManager->HasPortalInCamera());
  portal->transform().SetPosition({0, 0, -20});
  EXPECT_FALSE(cameraManager->HasPortalInCamera());
  // A missing portal also counts as not in view.
  manager->portalObject = nullptr;
  EXPECT_FALSE(cameraManager->HasPortalInCamera());
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
