/*
 * Presses a button, a switch and a touch circle through queued pointer and key input and checks
 * what they raise. Listeners append short names to one shared list, so an expectation covers the
 * order of the events as well as which ones came. Queued input takes effect on the next runtime
 * step, so results are read after it. Reading the list also empties it, which keeps one phase of a
 * test apart from the next.
 */
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "platform/services/EventBus.h"
#include "platform/services/Haptics.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenScale.h"
#include "ui/UIButton.h"
#include "ui/UIButtonSwitch.h"
#include "ui/UIClickCircle.h"
#include "ui/UIClickCircleArea.h"
#include "ui/UiTestSupport.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using engine::Vector2;
using Strings = std::vector<std::string>;

// Buttons on the canvas, pressed through the event system like a finger; what they raise is written
// to one list in order.
class UIButtonTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    SetUpScene();
    AddAudio();
  }
  // The lambda keeps its own copy of the name but reaches the list through the fixture, so it must
  // not fire once the fixture is gone.
  void Record(engine::EventList& list, const std::string& name) { list.AddListener([this, name] { heard.push_back(name); }); }
  void RecordAll(UIButton& b) {
    Record(b.PointerEnter, "enter");
    Record(b.PointerExit, "exit");
    Record(b.PointerDown, "down");
    Record(b.PointerUp, "up");
    Record(b.PointerClick, "click");
    Record(b.PointerClickDouble, "double");
    Record(b.PointerMove, "move");
  }
  Vector2 At(const engine::Component& c) const { return ScreenCentre(*c.GetComponent<engine::RectTransform>()); }
  // Hands back the names heard so far and leaves the list empty, so the next expectation sees just
  // what came later.
  Strings Take() { return std::exchange(heard, {}); }

  Strings heard;
};

TEST_F(UIButtonTest, APressPulsesSoundsAndRaisesTheListsInOrder) {
  UIButton& button = Pressable<UIButton>("Button");
  RecordAll(button);
  button.audioClick = &Sound("click");
  button.hapticType = engine::HapticKind::MediumImpact;
  runtime->Step();
  Tap(At(button));
  // Exit comes last: the click is raised while the pointer still counts as inside, and lifting the
  // finger then makes it leave.
  EXPECT_EQ(Take(), (Strings{"enter", "down", "up", "click", "exit"}));
  EXPECT_EQ(Playing(*button.audioClick), 1);
  ASSERT_EQ(runtime->haptics().Played().size(), 1u);
  EXPECT_EQ(runtime->haptics().Played()[0].kind, engine::HapticKind::MediumImpact);

  // The finger goes down and stays down, so the button is still engaged when the arrow key
  // arrives. The Take after the step throws away the names from the press, leaving the move alone
  // to compare.
  runtime->input().QueuePointerDown(0, At(button));
  runtime->Step();
  Take();
  runtime->input().QueueKeyDown(engine::KeyCode::RightArrow);
  runtime->Step();
  EXPECT_EQ(Take(), Strings{"move"});
}

TEST_F(UIButtonTest, ADoubleTapRaisesTheDoubleClickOnceOnItsSecondClick) {
  UIButton& button = Pressable<UIButton>("Button");
  Record(button.PointerClick, "click");
  Record(button.PointerClickDouble, "double");
  runtime->Step();
  Tap(At(button));
  Tap(At(button));
  EXPECT_EQ(Take(), (Strings{"click", "click", "double"}));
  // The pause ends the earlier double tap, so the next tap starts a new series. Of the three quick
  // taps that follow, the second completes a double and the third is a plain click, which gives
  // four names for three taps.
  runtime->StepSeconds(1.f);
  Tap(At(button));
  Tap(At(button));
  Tap(At(button));
  EXPECT_EQ(Take(), (Strings{"click", "click", "double", "click"})) << "a third click is no double";
}

TEST_F(UIButtonTest, AClickEmitsTheButtonsEventOnlyWhenItHasOne) {
  UIButton& named = Pressable<UIButton>("Named", {-300.f, 0.f});
  UIButton& unnamed = Pressable<UIButton>("Unnamed", {300.f, 0.f});
  named.eventName = "ui_named";
  int namedHeard = 0, emptyHeard = 0;
  runtime->events().StartListening("ui_named", [&] { ++namedHeard; });
  runtime->events().StartListening("", [&] { ++emptyHeard; });
  runtime->Step();
  // The button whose eventName was never set goes first. Its click must not reach the bus at all.
  Tap(At(unnamed));
  EXPECT_EQ(emptyHeard, 0);
  Tap(At(named));
  EXPECT_EQ(namedHeard, 1);
}

TEST_F(UIButtonTest, ASwitchTapTurnsOnStoresTheStateAndEmitsOnPressAndClick) {
  UIButtonSwitch& toggle = Pressable<UIButtonSwitch>("Sound");
  toggle.eventName = "ui_sound";
  RecordAll(toggle);
  Record(toggle.On, "on");
  Record(toggle.Off, "off");
  // Reads the payload at the moment of the emission, so the list shows the state sent with it. The
  // type is tested first because std::get throws on a variant holding another type; such a payload
  // is recorded as a mismatch instead.
  runtime->events().StartListening("ui_sound", [this] {
    const engine::EventData data = runtime->events().GetData("ui_sound");
    heard.push_back(std::holds_alternative<bool>(data) ? (std::get<bool>(data) ? "emit true" : "emit false") : "emit ?");
  });
  runtime->Step();
  Tap(At(toggle));
  // The switch flips on the press, so "on" and the first emission fall between down and up. The
  // click then emits the same state again: a listener hears one tap twice and must cope with the
  // repeat.
  EXPECT_EQ(Take(), (Strings{"enter", "down", "on", "emit true", "up", "click", "emit true", "exit"}));
  EXPECT_TRUE(toggle.State());
  // Without this pause the next tap could count as a double click, and "double" would appear in
  // the list.
  runtime->StepSeconds(1.f);
  Tap(At(toggle));
  EXPECT_EQ(Take(), (Strings{"enter", "down", "off", "emit false", "up", "click", "emit false", "exit"}));
}

TEST_F(UIButtonTest, AnOnListenerThatTurnsTheSwitchOffAlsoGetsOffRaised) {
  UIButtonSwitch& toggle = Pressable<UIButtonSwitch>("Guarded");
  Record(toggle.Off, "off");
  toggle.On.AddListener([&] {
    heard.push_back("on");
    toggle.SetState(false);
  });
  toggle.SetState(true);
  // The listener's SetState(false) runs inside the outer SetState(true) and raises the first
  // "off". When the outer call resumes, the state is already false and it raises Off too, hence
  // the second one.
  EXPECT_EQ(Take(), (Strings{"on", "off", "off"}));
  EXPECT_FALSE(toggle.State());
}

TEST_F(UIButtonTest, TheClickCircleRestartsWhereTheAreaIsPressed) {
  GameObject& areaObject = Rect("Touch Area", nullptr, {1080.f, 1920.f}).gameObject();
  areaObject.AddComponent<engine::Image>();
  auto& area = areaObject.AddComponent<UIClickCircleArea>();
  GameObject& circleObject = Rect("Circle", &areaObject, {80.f, 80.f}).gameObject();
  auto& circle = circleObject.AddComponent<UIClickCircle>();
  circle.tweenAlpha = &circleObject.AddComponent<TweenAlpha>();
  circle.tweenScale = &circleObject.AddComponent<TweenScale>();
  area.clickCircle = &circle;
  runtime->Step();
  // Puts the alpha tween in its off state, so a true State() later can come only from the press.
  circle.tweenAlpha->ForceSetState(false);

  // The press is in screen pixels from the bottom left, while the circle's position is measured
  // from the centre: 810 - 540 = 270 and 480 - 960 = -480.
  runtime->input().QueuePointerDown(0, {1080.f * 0.75f, 1920.f * 0.25f});
  runtime->Step();
  auto* rect = circleObject.GetComponent<engine::RectTransform>();
  EXPECT_NEAR(rect->LocalPivotPosition().x, 270.f, 1e-3f);
  EXPECT_NEAR(rect->LocalPivotPosition().y, -480.f, 1e-3f);
  EXPECT_TRUE(circle.tweenAlpha->State());
  EXPECT_LT(circle.tweenAlpha->CurValue(), 0.1f) << "restarted from its out look";
  ASSERT_EQ(runtime->haptics().Played().size(), 1u);
  EXPECT_EQ(runtime->haptics().Played()[0].kind, engine::HapticKind::Selection);
  // The first finger lifts and a second one lands in the same frame, at the top left corner: 0 -
  // 540 = -540 and 1920 - 960 = 960. The circle has to follow the new press.
  runtime->input().QueuePointerUp(0, {810.f, 480.f});
  runtime->input().QueuePointerDown(1, {0.f, 1920.f});
  runtime->Step();
  EXPECT_NEAR(rect->LocalPivotPosition().x, -540.f, 1e-3f);
  EXPECT_NEAR(rect->LocalPivotPosition().y, 960.f, 1e-3f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
