/*
 * Checks two short-lived displays: numbers that float up from a world point, and a tip that adds
 * up collected items. A floating number is made from a template and runs through a list of steps,
 * each pair of neighbours forming one tween segment, then destroys itself. The tip keeps one
 * running sum on screen until a pause in collecting ends it. Both depend on elapsed time, so the
 * tests advance the clock in chosen amounts and look on either side of each limit.
 */
#include <gtest/gtest.h>

#include "platform/ui/Text.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenPosition.h"
#include "tween/TweenScale.h"
#include "ui/UIHudArea.h"
#include "ui/UIHudItem.h"
#include "ui/UIItemCollectTip.h"
#include "ui/UiTestSupport.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

class UIHudTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    SetUpScene();
    ui = &AddUIGame();
    // Moves the camera back so that points at z = 0, where the numbers are placed, lie in front of
    // it.
    camera->transform().SetPosition({0.f, 0.f, -10.f});
    GameObject& area = Rect("HUD", nullptr, {0.f, 0.f}).gameObject();
    hud = &area.AddComponent<UIHudArea>();
  }
  // A floating-number template with its three tweens and the steps of the timing example.
  GameObject& ItemTemplate() {
    GameObject& prefab = Template("Add Point");
    prefab.AddComponent<engine::RectTransform>();
    auto& item = prefab.AddComponent<UIHudItem>();
    item.text = &prefab.AddComponent<engine::Text>();
    prefab.AddComponent<TweenAlpha>();
    prefab.AddComponent<TweenScale>();
    prefab.AddComponent<TweenPosition>().relative = true;
    // A row holds alpha, scale, position, ease and the time to reach the next row. Three rows make
    // two segments, 0.2 s and 0.6 s, so the item lives 0.8 s.
    item.stepInfos = {{0.f, 0.5f, {0.f, 0.f}, engine::Ease::Linear, 0.2f},
                      {1.f, 1.2f, {0.f, 40.f}, engine::Ease::Linear, 0.6f},
                      {0.f, 1.f, {0.f, 60.f}, engine::Ease::Linear, 0.f}};
    return prefab;
  }
  // Gives the last child, which is the item added most recently, or null when the area is empty.
  UIHudItem* Shown() const {
    const GameObject& area = hud->gameObject();
    return area.ChildCount() ? area.Child(area.ChildCount() - 1).GetComponent<UIHudItem>() : nullptr;
  }

  UIGame* ui = nullptr;
  UIHudArea* hud = nullptr;
};

TEST_F(UIHudTest, AFloatingNumberPlaysItsTwoSegmentsInRealTimeThenGoes) {
  hud->prefabInfos = {{UIHudArea::HudType::AddPoint, &ItemTemplate()}};
  runtime->time().timeScale = 0.25f;  // real time runs on regardless
  hud->Add(7, {0.f, 0.f}, UIHudArea::HudType::AddPoint);
  UIHudItem* item = Shown();
  ASSERT_NE(item, nullptr);
  // The item destroys itself during the test, so its end is watched through a Ref; the raw pointer
  // must not be used after that.
  const engine::Ref<UIHudItem> ref(item);
  EXPECT_EQ(item->text->GetText(), "+ 7");
  EXPECT_EQ(item->GetComponent<engine::RectTransform>()->AnchoredPosition(), ui->WorldToCanvas({0.f, 0.f, 0.f}));
  auto* alpha = item->GetComponent<TweenAlpha>();
  auto* scale = item->GetComponent<TweenScale>();
  EXPECT_FLOAT_EQ(alpha->timeIn, 0.2f);
  EXPECT_FLOAT_EQ(scale->valueIn.x, 1.2f);

  // 0.3 s is past the first segment's 0.2 s, so the tweens now run from the second row to the
  // third.
  runtime->StepSeconds(0.3f);  // into the second segment
  EXPECT_FLOAT_EQ(alpha->valueOut, 1.f);
  EXPECT_FLOAT_EQ(alpha->valueIn, 0.f);
  EXPECT_FLOAT_EQ(alpha->timeIn, 0.6f);
  EXPECT_EQ(scale->valueOut, Vector3(1.2f));
  runtime->StepSeconds(0.45f);  // 0.75 s
  EXPECT_TRUE(ref);
  // At a time scale of 0.25 only about 0.21 s of game time has passed, so an item counting game
  // time would still be here.
  runtime->StepSeconds(0.1f);  // 0.85 s
  EXPECT_FALSE(ref) << "destroyed 0.8 s of real time after In";
}

TEST_F(UIHudTest, AnUnknownKindOrTooFewStepsShowNothingLasting) {
  // No template is registered for this kind, and next one is registered as null. Neither call may
  // create a child.
  hud->Add(3, {1.f, 2.f}, UIHudArea::HudType::AddPoint);
  EXPECT_EQ(hud->gameObject().ChildCount(), 0u);
  hud->prefabInfos = {{UIHudArea::HudType::AddPoint, nullptr}};
  hud->Add(3, {1.f, 2.f}, UIHudArea::HudType::AddPoint);
  EXPECT_EQ(hud->gameObject().ChildCount(), 0u);

  GameObject& prefab = ItemTemplate();
  // A single row leaves no segment to play. The item is still created, but it is gone after the
  // next step.
  prefab.GetComponent<UIHudItem>()->stepInfos.resize(1);
  hud->prefabInfos = {{UIHudArea::HudType::AddPoint, &prefab}};
  hud->Add(3, {1.f, 2.f}, UIHudArea::HudType::AddPoint);
  const engine::Ref<UIHudItem> ref(Shown());
  EXPECT_TRUE(ref);
  runtime->Step();
  EXPECT_FALSE(ref);
}

TEST_F(UIHudTest, TheCollectTipSumsUntilCollectionPauses) {
  GameObject& object = Rect("Collect Tip").gameObject();
  // Kept inactive while its fields are set, so it wakes with them in place.
  object.SetActive(false);
  auto& tip = object.AddComponent<UIItemCollectTip>();
  tip.tweenAlpha = &object.AddComponent<TweenAlpha>();
  tip.tweenScale = &object.AddComponent<TweenScale>();
  tip.text = &object.AddComponent<engine::Text>();
  GameObject& label = Rect("Label", &object).gameObject();
  tip.text_tweenScale = &label.AddComponent<TweenScale>();
  tip.stayTime = 0.5f;
  object.SetActive(true);
  runtime->StepSeconds(1.f);

  tip.Add(3);
  EXPECT_TRUE(tip.tweenAlpha->State());
  EXPECT_EQ(tip.text->GetText(), "+3");
  runtime->StepSeconds(0.3f);
  tip.Add(2);
  EXPECT_EQ(tip.text->GetText(), "+5");
  // Zero and negative amounts are ignored; otherwise the sum would be 1 instead of 5.
  tip.Add(0);
  tip.Add(-4);
  EXPECT_EQ(tip.Count(), 5);
  // It is 0.7 s since the first addition but 0.4 s since the second, within the stay of 0.5 s.
  // Another 0.2 s makes 0.6 s and ends it.
  runtime->StepSeconds(0.4f);
  EXPECT_TRUE(tip.tweenAlpha->State()) << "the second addition restarted the stay";
  runtime->StepSeconds(0.2f);
  EXPECT_FALSE(tip.tweenAlpha->State());
  EXPECT_FALSE(tip.tweenScale->State());
  EXPECT_EQ(tip.Count(), 0);

  // The sum was cleared when the tip went out, so this reads "+1" and not "+6".
  tip.Add(1);
  EXPECT_EQ(tip.text->GetText(), "+1");
  EXPECT_TRUE(tip.tweenAlpha->State());
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
