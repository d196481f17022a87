// The shipped UI on notched phones and as it moves: health bars stay over what they follow whatever
// the safe area, the upgrade page's title clears the counters under a notch, a tap anywhere on the
// menu starts, pages fade in, and a health bar's trail fades and its marker flashes on damage.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "e2e/ShippedSceneLoad.h"
#include "combat/Enemy.h"
#include "core/GameManager.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CanvasCollector.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "player/Player.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenColor.h"
#include "ui/UICounter.h"
#include "ui/UIGame.h"
#include "ui/UIHealthBarArea.h"
#include "ui/UIHealthBarHUD.h"
#include "ui/UIPage.h"
#include "ui/UISafeArea.h"
#include "ui/UISceneAnchor.h"

namespace app {
namespace {

using engine::Vector2;
using engine::Vector3;

// Loads levels and the start scene on the shipped content and checks the interface by what it lays
// out, animates and answers to. A test goes through Load, which swaps in a new runtime, then
// changes game state or queues input, steps frames and reads the result. The simulated phone lives
// in static members of UISafeArea that outlast a runtime, so Load sets them each time and the
// destructor puts them back. Pointers taken from one load must not be used after the next.
class ShippedContentHudTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a simulated notch cannot leak into the tests that follow
  // in the same process.
  ~ShippedContentHudTest() override {
    game::UISafeArea::Sim = game::UISafeArea::SimDevice::None;
    game::UISafeArea::EnableAuthoring(false);
  }
  void Load(const std::string& scene, int width, int height,
            game::UISafeArea::SimDevice device = game::UISafeArea::SimDevice::None) {
    // The device is chosen before the scene loads, so the two frames run during loading already
    // see it.
    game::UISafeArea::Sim = device;
    game::UISafeArea::EnableAuthoring(device != game::UISafeArea::SimDevice::None);
    LoadShippedScene(runtime, data.str(), scene, width, height);
    ASSERT_NE(game::UIGame::instance.Get(), nullptr) << scene;
  }
  // The screen rectangle the canvas gives an object now.
  static engine::Rect LaidOut(const engine::GameObject& object) {
    // Collected anew on each call, so the rectangle reflects the latest step and not an earlier
    // layout.
    engine::QuadBatch quads;
    std::vector<engine::CanvasCollector::Element> elements;
    engine::CanvasCollector::Collect(nullptr, quads, &elements);
    for (const auto& e : elements)
      if (e.object == &object) return e.rect;
    // A non-fatal failure, because ASSERT macros cannot be used in a function that returns a
    // value.
    ADD_FAILURE() << object.Name() << " was not laid out";
    return {};
  }
  static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    // Strict comparisons: rectangles that only share an edge do not overlap. With a spanning x 0
    // to 100 and b starting at 100, 100 < 100 is false.
    return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
  }

  test_support::TempDir data;
  std::unique_ptr<engine::Runtime> runtime;
};

TEST_F(ShippedContentHudTest, EveryHealthBarIsOverWhatItFollowsWithEverySafeArea) {
  using Device = game::UISafeArea::SimDevice;
  // Five devices in portrait and landscape make ten loads; None is the case with the simulation
  // switched off.
  for (const Device device : {Device::None, Device::iPhoneX, Device::iPhoneXsMax, Device::Pixel3XL_LSL,
                              Device::Pixel3XL_LSR}) {
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{960, 540}}) {
      SCOPED_TRACE(testing::Message() << "phone " << static_cast<int>(device) << ", " << width << "x" << height);
      Load("SC Level 1", width, height, device);
      game::GameManager& gm = *game::GameManager::instance;
      // Bars exist only for the hurt, as the trail test below shows with a single one, so the
      // soldier and the enemies all lose some health first.
      gm.player->SetHP(gm.player->HP() - 10.f);
      for (game::Enemy* enemy : gm.AllEnemys()) enemy->SetHP(enemy->HP() - 10);
      runtime->StepFrames(2);
      int bars = 0;
      for (const game::UIHealthBarHUD* bar :
           game::UIGame::instance->areaHealthBar->gameObject().GetComponentsInChildren<game::UIHealthBarHUD>()) {
        const auto* anchor = bar->GetComponent<game::UISceneAnchor>();
        ASSERT_TRUE(anchor && anchor->target);
        // The expected spot is worked out from the world: the followed point plus the anchor's
        // offset, projected by the main camera. The bar's centre may be 2 pixels off on each axis.
        const Vector3 want = engine::Camera::main()->WorldToScreenPoint(anchor->target->Position() + anchor->sceneOffset);
        const Vector2 got = engine::EventSystem::ScreenCenterOf(*bar->GetComponent<engine::RectTransform>());
        EXPECT_NEAR(got.x, want.x, 2.f) << anchor->target->gameObject().Name();
        EXPECT_NEAR(got.y, want.y, 2.f) << anchor->target->gameObject().Name();
        ++bars;
      }
      // Without this count the loop would pass when no bar was found at all.
      EXPECT_EQ(bars, 1 + 3) << "the soldier's and the three enemies'";
    }
  }
}

TEST_F(ShippedContentHudTest, TheUpgradePagesTitleClearsTheCountersUnderANotch) {
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{1125, 2436}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    Load("SC Level 1", width, height, game::UISafeArea::SimDevice::iPhoneX);
    game::UIGame& ui = *game::UIGame::instance;
    ui.pageUpgrade->In();
    // Gives the page time to come in before its title is measured.
    runtime->StepSeconds(0.5f);
    const engine::Transform* title = ui.pageUpgrade->transform().Find("Title");
    ASSERT_NE(title, nullptr);
    const engine::Rect titleRect = LaidOut(title->gameObject());
    for (const game::UICounter* counter : {ui.dogTagCounter.Get(), ui.enemyCounter.Get()}) {
      ASSERT_NE(counter, nullptr);
      EXPECT_FALSE(Overlap(titleRect, LaidOut(counter->gameObject()))) << counter->gameObject().Name();
    }
  }
}

TEST_F(ShippedContentHudTest, ATapAnywhereOnTheMenuStartsTheGame) {
  // Fractions of the screen: 0.15 and 0.85 on 540 by 960 become the pixel 81, 816.
  for (const Vector2& at : {Vector2(0.15f, 0.85f), Vector2(0.85f, 0.3f), Vector2(0.5f, 0.55f)}) {
    SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
    Load("SC Start", 540, 960);
    runtime->StepSeconds(0.5f);
    const Vector2 tap{at.x * 540.f, at.y * 960.f};
    runtime->input().QueuePointerDown(0, tap);
    // Press and release are queued with a step between them, so they arrive in different frames;
    // the three frames after the release leave room for the scene change.
    runtime->Step();
    runtime->input().QueuePointerUp(0, tap);
    runtime->StepFrames(3);
    EXPECT_EQ(runtime->scenes().GetActiveScene().Name(), "SC Level 1");
  }
}

TEST_F(ShippedContentHudTest, PagesFadeInWhenTheyComeIn) {
  Load("SC Level 1", 540, 960);
  game::UIGame& ui = *game::UIGame::instance;
  for (game::UIPage* page : {ui.pageGame.Get(), ui.pageUpgrade.Get(), ui.pageFail.Get()}) {
    SCOPED_TRACE(page->gameObject().Name());
    auto* fade = page->GetComponent<game::TweenAlpha>();
    ASSERT_NE(fade, nullptr) << "no tween to come in with";
    // The page is sent out first so that its fade starts from exactly 0, whatever state the scene
    // opened it in.
    page->Out();
    runtime->StepSeconds(1.f);
    EXPECT_EQ(fade->CurValue(), 0.f) << "gone out";
    page->In();
    // Four frames in, the value must lie strictly between 0 and 1; a page that snapped to fully
    // visible would fail here.
    runtime->StepFrames(4);
    EXPECT_GT(fade->CurValue(), 0.f);
    EXPECT_LT(fade->CurValue(), 1.f) << "no transition";
    runtime->StepSeconds(1.f);
    EXPECT_EQ(fade->CurValue(), 1.f);
  }
}

TEST_F(ShippedContentHudTest, ADamagedBarsTrailFadesAndItsMarkerFlashes) {
  Load("SC Level 1", 540, 960);
  game::GameManager& gm = *game::GameManager::instance;
  gm.player->SetHP(gm.player->HP() - 30.f);
  runtime->Step();
  // Only the soldier was hurt, so exactly one bar is expected and the first entry is his.
  const auto bars = game::UIGame::instance->areaHealthBar->gameObject().GetComponentsInChildren<game::UIHealthBarHUD>();
  ASSERT_EQ(bars.size(), 1u);
  game::UIHealthBarHUD& bar = *bars[0];
  game::TweenAlpha* trail = bar.SliderWhite_TweenAlpha();
  game::TweenColor* flash = bar.Marker_TweenColor();
  ASSERT_TRUE(trail && flash);
  // Checked early, while the effects still run: the trail is more than half opaque and the
  // marker's colour differs from its resting valueOut.
  runtime->StepFrames(3);
  EXPECT_GT(trail->CurValue(), 0.5f) << "the trail shows the health lost";
  EXPECT_NE(flash->CurValue(), flash->valueOut) << "the marker is not flashing";
  // By now both tweens must have ended exactly on their final values, hence the equality checks.
  runtime->StepSeconds(1.5f);
  EXPECT_EQ(trail->CurValue(), 0.f) << "the trail stays";
  EXPECT_EQ(flash->CurValue(), flash->valueOut) << "the marker keeps its flash colour";
}

}  // namespace
}  // namespace app
