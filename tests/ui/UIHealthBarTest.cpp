/*
 * Checks health bars from the single bar up to bars that follow an enemy on screen. One group sets
 * values and looks at the sliders, the white trail and the marker; another times how long a shown
 * bar stays. The rest covers the conversion from world to canvas positions, which the UI root
 * provides and the spawned bars depend on. Effects are switched off between changes, so a tween
 * found on comes from the latest value.
 */
#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenColor.h"
#include "tween/TweenScale.h"
#include "ui/UIHealthBar.h"
#include "ui/UIHealthBarArea.h"
#include "ui/UIHealthBarHUD.h"
#include "ui/UISceneAnchor.h"
#include "ui/UiTestSupport.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// The UI root is added for each test because the conversion and the bar area are reached through
// it. Bars are built inside the tests, since their type differs.
class UIHealthBarTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    SetUpScene();
    ui = &AddUIGame();
  }

  // A bar with its parts: the main slider (range 0..2, so a value above 1 shows), the white slider
  // with its fade, the marker with its pulse and flash.
  template <class Bar>
  Bar& BuildBar(GameObject& object) {
    object.AddComponent<engine::RectTransform>().SetSizeDelta({200.f, 20.f});
    auto& main = object.AddComponent<engine::Slider>();
    main.maxValue = 2.f;
    // The bar starts at 1, so the first damage has a full value to leave behind as its trail.
    main.SetValue(1.f);
    Bar& bar = object.AddComponent<Bar>();
    GameObject& white = runtime->CreateGameObject("White");
    white.transform().SetParent(&object.transform(), false);
    white.AddComponent<engine::Image>();
    bar.sliderWhite = &white.AddComponent<engine::Slider>();
    // The tweens are not assigned to the bar. It is given the white slider and the marker, and the
    // tests read the tweens on those objects through its accessors.
    white.AddComponent<TweenAlpha>();
    GameObject& marker = runtime->CreateGameObject("Marker");
    marker.transform().SetParent(&object.transform(), false);
    bar.marker = &marker.AddComponent<engine::Image>();
    // Starts off, so the marker does not pulse before any damage.
    marker.AddComponent<TweenScale>().startState = false;
    marker.AddComponent<TweenColor>();
    return bar;
  }
  // Needs a bar with its white slider and marker in place, as the tweens are used without a null
  // check.
  static void Settle(UIHealthBar& bar) {
    bar.Marker_TweenScale()->ForceSetState(false);
    bar.Marker_TweenColor()->ForceSetState(false);
    bar.SliderWhite_TweenAlpha()->ForceSetState(false);
  }

  UIGame* ui = nullptr;
};

TEST_F(UIHealthBarTest, DamageLeavesAWhiteTrailAndPulsesTheMarkerHealingOnlyRestartsTheTrail) {
  GameObject& object = runtime->CreateGameObject("Bar");
  object.transform().SetParent(&canvasObject->transform(), false);
  UIHealthBar& bar = BuildBar<UIHealthBar>(object);
  runtime->Step();
  Settle(bar);

  // From 1 to 0.6: the main slider drops at once while the white one keeps the old 1, so the gap
  // between them shows the loss.
  bar.SetValue(0.6f);
  EXPECT_FLOAT_EQ(bar.sliderWhite->Value(), 1.f);
  EXPECT_FLOAT_EQ(bar.Slider()->Value(), 0.6f);
  EXPECT_FLOAT_EQ(bar.Value(), 0.6f);
  EXPECT_TRUE(bar.Marker_TweenScale()->State());
  EXPECT_TRUE(bar.Marker_TweenColor()->State());
  EXPECT_TRUE(bar.SliderWhite_TweenAlpha()->State());
  EXPECT_FLOAT_EQ(bar.SliderWhite_TweenAlpha()->CurValue(), 0.f) << "the fade restarts from its out value";

  Settle(bar);
  // On healing the white slider still takes the previous value, now 0.6, which lies below the main
  // slider's 0.8. The marker stays still.
  bar.SetValue(0.8f);
  EXPECT_FLOAT_EQ(bar.sliderWhite->Value(), 0.6f);
  EXPECT_FLOAT_EQ(bar.Slider()->Value(), 0.8f);
  EXPECT_FALSE(bar.Marker_TweenScale()->State());
  EXPECT_FALSE(bar.Marker_TweenColor()->State());
  EXPECT_TRUE(bar.SliderWhite_TweenAlpha()->State());

  // Two limits are at work: Value() stops at 1, while the main slider receives 1.3 and shows it
  // because its range runs to 2. Once its maximum is 1, the same call shows 1.
  bar.SetValue(1.3f);
  EXPECT_FLOAT_EQ(bar.Value(), 1.f);
  EXPECT_FLOAT_EQ(bar.Slider()->Value(), 1.3f) << "the main slider gets the value as it is";
  bar.Slider()->maxValue = 1.f;
  bar.SetValue(1.3f);
  EXPECT_FLOAT_EQ(bar.Slider()->Value(), 1.f) << "and limits it to its own range";
}

TEST_F(UIHealthBarTest, ABarWithoutItsPartsStillTakesValues) {
  GameObject& object = runtime->CreateGameObject("Bare");
  UIHealthBar& bar = object.AddComponent<UIHealthBar>();
  // There is no slider, trail or marker here, yet the value must still be kept.
  bar.SetValue(0.25f);
  EXPECT_FLOAT_EQ(bar.Value(), 0.25f);
  EXPECT_EQ(bar.Slider(), nullptr);
}

TEST_F(UIHealthBarTest, AHudBarHidesOnceMoreThanShowTimeHasPassedSinceItWasLastShown) {
  GameObject& object = runtime->CreateGameObject("Hud");
  object.transform().SetParent(&canvasObject->transform(), false);
  UIHealthBarHUD& bar = BuildBar<UIHealthBarHUD>(object);
  TweenAlpha& fade = object.AddComponent<TweenAlpha>();
  // Begins hidden, so the true state below can come only from SetIsShowed.
  fade.startState = false;
  runtime->Step();

  bar.SetIsShowed(true);
  EXPECT_TRUE(fade.State());
  runtime->StepSeconds(1.f);
  bar.SetIsShowed(true);  // a new change restarts the count
  // Now 3 s after the first showing but 2 s after the second. Had the count not restarted, the bar
  // would be hidden already; one more frame takes it past the limit.
  runtime->StepSeconds(2.f);
  EXPECT_TRUE(bar.IsShowed()) << "exactly showTime is not yet more than showTime";
  runtime->Step();
  EXPECT_FALSE(bar.IsShowed());
  EXPECT_FALSE(fade.State()) << "fading out";

  bar.SetWidth(120.f);
  EXPECT_FLOAT_EQ(bar.Width(), 120.f);
  // Only the width changes; the height of 20 is the one BuildBar gave it.
  EXPECT_EQ(object.GetComponent<engine::RectTransform>()->RectSize(), Vector2(120.f, 20.f));
}

TEST_F(UIHealthBarTest, WorldToCanvasIsRelativeToTheCanvasCentre) {
  runtime->Step();
  EXPECT_EQ(canvasRect->RectSize(), Vector2(1080.f, 1920.f));
  const Vector2 centre = ui->WorldToCanvas({0.f, 0.f, 10.f});
  EXPECT_NEAR(centre.x, 0.f, 1e-3f);
  EXPECT_NEAR(centre.y, 0.f, 1e-3f);
  // Viewport (0, 0) is the bottom left corner, half the canvas away from its centre: -1080 / 2 =
  // -540 and -1920 / 2 = -960. The opposite corner is taken at depth 25 instead of 10 to show that
  // distance does not shift the result.
  const Vector2 corner = ui->WorldToCanvas(camera->ViewportToWorldPoint({0.f, 0.f, 10.f}));
  EXPECT_NEAR(corner.x, -540.f, 1e-2f);
  EXPECT_NEAR(corner.y, -960.f, 1e-2f);
  const Vector2 topRight = ui->WorldToCanvas(camera->ViewportToWorldPoint({1.f, 1.f, 25.f}));
  EXPECT_NEAR(topRight.x, 540.f, 1e-2f);
  EXPECT_NEAR(topRight.y, 960.f, 1e-2f);

  // Without a main camera there is nothing to project with, and the result is zero.
  cameras->main = nullptr;
  EXPECT_EQ(ui->WorldToCanvas({3.f, 4.f, 5.f}), Vector2(0.f));
}

TEST_F(UIHealthBarTest, TheAreaMakesBarsThatFollowTheirTargetAndStayWhenItGoes) {
  GameObject& area = runtime->CreateGameObject("Health Bars");
  area.transform().SetParent(&canvasObject->transform(), false);
  auto& areaRect = area.AddComponent<engine::RectTransform>();
  // Anchors at opposite corners with no extra size stretch the area over the whole canvas, so
  // positions measured from its centre agree with those WorldToCanvas returns.
  areaRect.SetAnchorMin({0.f, 0.f});
  areaRect.SetAnchorMax({1.f, 1.f});
  areaRect.SetSizeDelta({0.f, 0.f});
  ui->areaHealthBar = &area.AddComponent<UIHealthBarArea>();

  GameObject& prefab = Template("Health Bar");
  prefab.AddComponent<engine::RectTransform>().SetSizeDelta({300.f, 20.f});
  prefab.AddComponent<UIHealthBarHUD>();
  // This offset is in canvas units and is added after the conversion, unlike the scene offset
  // below, which moves the point in the world first.
  prefab.AddComponent<UISceneAnchor>().uiOffset = {0.f, 5.f};
  ui->areaHealthBar->healthBarPrefab = &prefab;

  GameObject& enemy = runtime->CreateGameObject("Enemy");
  enemy.transform().SetPosition({0.f, 0.f, 10.f});
  UIHealthBarHUD* bar = ui->areaHealthBar->AddHealthBar(enemy.transform(), {0.f, 1.f, 0.f});
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->gameObject().Parent(), &area);
  auto* anchor = bar->GetComponent<UISceneAnchor>();
  EXPECT_EQ(anchor->target.Get(), &enemy.transform());
  EXPECT_EQ(anchor->sceneOffset, Vector3(0.f, 1.f, 0.f));

  // Computed afresh on each call from where the enemy is now, so it must not be called once the
  // enemy is destroyed.
  auto expected = [&] { return ui->WorldToCanvas(enemy.transform().Position() + Vector3(0.f, 1.f, 0.f)) + Vector2(0.f, 5.f); };
  auto* rect = bar->GetComponent<engine::RectTransform>();
  EXPECT_NEAR(glm::length(rect->AnchoredPosition() - expected()), 0.f, 1e-3f) << "placed before its first frame";
  enemy.transform().SetPosition({2.f, -1.f, 12.f});
  runtime->Step();
  EXPECT_NEAR(glm::length(rect->AnchoredPosition() - expected()), 0.f, 1e-3f);
  // Guards against both sides being zero: the enemy has moved to the right, so the bar must have
  // too.
  EXPECT_GT(rect->AnchoredPosition().x, 0.f);

  const Vector2 last = rect->AnchoredPosition();
  // With the target gone the bar is neither moved nor removed; it keeps its last position.
  runtime->Destroy(enemy);
  runtime->StepFrames(2);
  EXPECT_EQ(rect->AnchoredPosition(), last);

  ui->areaHealthBar->healthBarPrefab = nullptr;
  EXPECT_EQ(ui->areaHealthBar->AddHealthBar(canvasObject->transform(), {}), nullptr);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
