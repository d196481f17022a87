// The shipped level scenes as a player sees them: the camera keeps the soldier in frame as it walks,
// the guide arrow appears once every enemy is out of view, and a tap shows the click circle.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "core/CameraManager.h"
#include "core/GameManager.h"
#include "platform/object/GameObject.h"
#include "platform/input/Input.h"
#include "platform/object/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraFollow.h"
#include "platform/render/CanvasTestSupport.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "player/Player.h"
#include "tween/TweenAlpha.h"
#include "ui/UIClickCircle.h"
#include "ui/UIGame.h"
#include "ui/UIItemCollectTip.h"

namespace app {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector2;
using engine::Vector3;

class LevelViewTest : public ::testing::Test {
 protected:
  // Starts a new runtime with a fixed seed and steps two frames so that the scene is running
  // before it is examined. The accessors below dereference the camera and the player without
  // checks, so they are valid only after this has succeeded.
  void Load(const std::string& scene) {
    engine::RuntimeOptions options;
    options.contentDir = GRENADIER_CONTENT_DIR;
    options.dataDir = data.str();
    options.seed = 1;
    runtime = std::make_unique<engine::Runtime>(options);
    runtime->scenes().LoadScene(scene);
    runtime->StepFrames(2);
    ASSERT_TRUE(game::CameraManager::instance && game::CameraManager::instance->main) << scene;
    ASSERT_TRUE(game::GameManager::instance && game::GameManager::instance->player) << scene;
  }
  engine::Camera& Camera() const { return *game::CameraManager::instance->main; }
  engine::Transform& Soldier() const { return game::GameManager::instance->player->transform(); }
  // Viewport coordinates run from 0 to 1 across the view, so the limits in the tests hold for any
  // screen size.
  Vector3 SoldierOnScreen() const { return Camera().WorldToViewportPoint(Soldier().Position()); }
  // Turns fractions of the screen into pixels: on a 540 by 960 screen, (0.4, 0.3) becomes (216,
  // 288).
  Vector2 Screen(float x, float y) const {
    return {x * static_cast<float>(runtime->screen().Width()), y * static_cast<float>(runtime->screen().Height())};
  }
  // Holds the joystick pushed to the right on the lower screen for `frames` frames.
  void WalkEast(int frames, const std::function<bool()>& stop = nullptr) {
    // The press gets a frame of its own before the drag, so the joystick sees a start point and
    // then a push to the right of it.
    runtime->input().QueuePointerDown(0, Screen(0.4f, 0.3f));
    runtime->Step();
    runtime->input().QueuePointerMove(0, Screen(0.7f, 0.3f));
    // The stop condition is asked before each frame, so it can end the walk without a single
    // further step. With no condition all the frames are run. The pointer is released either way,
    // so no touch is left held for later steps.
    for (int i = 0; i < frames && !(stop && stop()); ++i) runtime->Step();
    runtime->input().QueuePointerUp(0, Screen(0.7f, 0.3f));
    runtime->Step();
  }

  test_support::TempDir data;
  // Declared after the data directory and so destroyed before it, while the directory still
  // exists.
  std::unique_ptr<engine::Runtime> runtime;
};

TEST_F(LevelViewTest, EveryLevelCameraHoldsTheSoldierAtOnePointOfTheViewAsItWalks) {
  for (int level = 1; level <= 20; ++level) {
    const std::string scene = "SC Level " + std::to_string(level);
    Load(scene);
    ASSERT_NE(Camera().GetComponent<engine::CameraFollow>(), nullptr) << scene;
    // Position on screen, position in the world and camera rotation are recorded before walking,
    // as the later checks compare against them.
    const Vector3 start = SoldierOnScreen();
    const Vector3 from = Soldier().Position();
    const engine::Quaternion tilt = Camera().transform().Rotation();
    // Framed from the first frame: centred across, a little below the middle.
    EXPECT_NEAR(start.x, 0.5f, 0.01f) << scene;
    EXPECT_GT(start.y, 0.3f) << scene;
    EXPECT_LT(start.y, 0.5f) << scene;

    WalkEast(90);
    // Shows that the soldier really moved; a soldier standing still would pass the camera checks
    // without testing anything.
    EXPECT_GT(Soldier().Position().x - from.x, 3.f) << scene << ": the soldier did not walk";
    const Vector3 walking = SoldierOnScreen();
    // The tolerance is wide while walking, as the camera may trail behind, and narrows to 0.01
    // after two seconds at rest.
    EXPECT_NEAR(walking.x, 0.5f, 0.15f) << scene << ": the camera lost the soldier";
    runtime->StepSeconds(2.f);
    const Vector3 settled = SoldierOnScreen();
    EXPECT_NEAR(settled.x, start.x, 0.01f) << scene;
    EXPECT_NEAR(settled.y, start.y, 0.01f) << scene;
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(Camera().transform().Rotation(), tilt)), 1.f, 1e-5f) << scene;
    // Released before the next Load, which would otherwise construct the new runtime while the old
    // one was still alive, since the assignment destroys the old one last.
    runtime.reset();
  }
}

TEST_F(LevelViewTest, TheGuideArrowShowsOnceTheSoldierWalksAwayFromEveryEnemy) {
  Load("SC Level 1");
  engine::Transform* arrow = Soldier().Find("Guide Arrow/Arrow Sprite");
  ASSERT_NE(arrow, nullptr);
  const auto* sprite = arrow->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  const game::CameraManager& cameras = *game::CameraManager::instance;
  ASSERT_TRUE(cameras.HasEnemyInCamera()) << "the level opens with its enemies ahead in view";
  EXPECT_FALSE(sprite->Enabled());
  // Remembered so that the test can tell enemies out of view from enemies that have died.
  const size_t enemies = game::GameManager::instance->AllEnemys().size();

  // Walks for at most 600 frames and stops as soon as no enemy is in view.
  WalkEast(10 * 60, [&] { return !cameras.HasEnemyInCamera(); });
  ASSERT_FALSE(cameras.HasEnemyInCamera()) << "still in view with the soldier at x " << Soldier().Position().x;
  EXPECT_EQ(game::GameManager::instance->AllEnemys().size(), enemies) << "out of view, not dead";
  // Gives the arrow one more frame to react to the empty view.
  runtime->Step();
  EXPECT_TRUE(sprite->Enabled()) << "no enemy in view: the arrow points the way";
}

TEST_F(LevelViewTest, ATapOnTheScreenShowsTheClickCircleWhereItLanded) {
  Load("SC Level 1");
  engine::Transform* found = game::UIGame::instance->transform().Find("Click Circle");
  ASSERT_NE(found, nullptr);
  const auto* circle = found->GetComponent<game::UIClickCircle>();
  // Both pointers are needed by all the checks that follow, so a missing one ends the test here.
  ASSERT_TRUE(circle && circle->tweenAlpha);
  EXPECT_EQ(circle->tweenAlpha->CurValue(), 0.f) << "hidden until a tap";

  // Above the joystick's part of the screen, where nothing else takes the press.
  const Vector2 tap = Screen(0.25f, 0.8f);
  // Press and release are stepped separately, so the tap spans two frames instead of beginning and
  // ending in one.
  runtime->input().QueuePointerDown(0, tap);
  runtime->Step();
  runtime->input().QueuePointerUp(0, tap);
  runtime->Step();
  EXPECT_GT(circle->tweenAlpha->CurValue(), 0.3f) << "the circle shows";
  const auto* rect = found->GetComponent<engine::RectTransform>();
  const Vector2 centre = engine::EventSystem::ScreenCenterOf(*rect);
  // The circle's centre is converted to screen pixels and must lie within one pixel of the tap on
  // each axis.
  EXPECT_NEAR(centre.x, tap.x, 1.f);
  EXPECT_NEAR(centre.y, tap.y, 1.f);

  runtime->StepSeconds(1.f);
  EXPECT_EQ(circle->tweenAlpha->CurValue(), 0.f) << "and fades away";
}

// The dog-tag tip stays hidden until something is collected, then shows the sum.
TEST_F(LevelViewTest, TheCollectTipIsHiddenUntilTheFirstCollection) {
  Load("SC Level 1");
  game::UIItemCollectTip* tip = game::UIGame::instance->itemCollectTip.Get();
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(tip->tweenAlpha);
  // Half a second passes first, so a tip that popped up by itself after loading would be noticed.
  runtime->StepSeconds(0.5f);
  EXPECT_EQ(tip->tweenAlpha->CurValue(), 0.f) << "no \"+0\" at the start of a level";
  tip->Add(3);
  runtime->StepSeconds(0.2f);
  EXPECT_EQ(tip->tweenAlpha->CurValue(), 1.f);
}

// The UI is laid out for a portrait phone; in a landscape window it shrinks to fit instead of
// spilling over the edges: the menu's start button is whole on screen in both shapes.
TEST_F(LevelViewTest, TheMenuFitsPortraitAndLandscapeWindows) {
  // The runtime is set up here and not through Load, which also insists on a player being present.
  engine::RuntimeOptions options;
  options.contentDir = GRENADIER_CONTENT_DIR;
  options.dataDir = data.str();
  runtime = std::make_unique<engine::Runtime>(options);
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{960, 540}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    // The size is set before the scene loads, so the menu is laid out for the new shape from its
    // first frame. The same runtime serves all three shapes.
    runtime->screen().SetSize(width, height);
    runtime->scenes().LoadScene("SC Start");
    runtime->StepFrames(2);
    const engine::Rect button = render_test::LaidOutRect("Start Button");
    // An empty rectangle at the origin would satisfy all four edge checks, so the button must
    // first have some width.
    ASSERT_GT(button.width, 0.f);
    EXPECT_GE(button.x, 0.f);
    EXPECT_GE(button.y, 0.f);
    EXPECT_LE(button.XMax(), static_cast<float>(width));
    EXPECT_LE(button.YMax(), static_cast<float>(height));
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace app
