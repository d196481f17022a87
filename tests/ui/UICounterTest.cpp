/*
 * Checks how number displays react to a new value: the text they show, the pulse they start and
 * the sound they play. The fixture's label carries two scale tweens, and the tests tell a rise
 * from a fall by which of them is switched on. Rest turns both off between changes, so a tween
 * found on belongs to the change just made. The experience bar is different in that it moves over
 * time and needs runtime steps.
 */
#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tween/TweenScale.h"
#include "ui/UICounter.h"
#include "ui/UILifeCounter.h"
#include "ui/UIPlayerLevel.h"
#include "ui/UIResourceCounter.h"
#include "ui/UiTestSupport.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;

// A text carrying the rise and fall pulses (in that order), at rest.
class UICounterTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    SetUpScene();
    AddAudio();
    label = &Rect("Label").gameObject();
    text = &label->AddComponent<engine::Text>();
    // UICounter is handed only the text, so which tween pulses for a rise depends on the order of
    // these two calls.
    rise = &label->AddComponent<TweenScale>();
    fall = &label->AddComponent<TweenScale>();
  }
  // Forces both pulses off; without it a pulse left from an earlier change would pass for a new
  // one.
  void Rest() {
    rise->ForceSetState(false);
    fall->ForceSetState(false);
  }

  GameObject* label = nullptr;
  engine::Text* text = nullptr;
  TweenScale* rise = nullptr;
  TweenScale* fall = nullptr;
};

TEST_F(UICounterTest, ACounterPulsesUpWithItsSoundAndDownWithoutIt) {
  GameObject& object = runtime->CreateGameObject("Counter");
  object.SetActive(false);  // wakes with its fields set, as a loaded one does
  UICounter& counter = object.AddComponent<UICounter>();
  counter.text = text;
  counter.audioAdd = &Sound("tick");
  object.SetActive(true);
  counter.SetCount(5);
  Rest();
  counter.SetCount(12);
  EXPECT_TRUE(rise->State());
  EXPECT_FALSE(fall->State());
  // No frame runs in between, so the first sound still counts as playing beside the second.
  EXPECT_EQ(Playing(*counter.audioAdd), 2);  // 0 to 5, then 5 to 12
  EXPECT_EQ(text->GetText(), "12");

  Rest();
  // A wrong text is planted to show that setting an equal count still rewrites the label, though
  // it neither pulses nor plays a sound.
  text->SetText("stale");
  counter.SetCount(12);
  EXPECT_FALSE(rise->State());
  EXPECT_FALSE(fall->State());
  EXPECT_EQ(text->GetText(), "12");
  EXPECT_EQ(Playing(*counter.audioAdd), 2);

  // Both tweens are still off after the equal count, so no Rest is needed here. The sound count
  // stays at 2 because a fall is silent.
  counter.SetCount(3);
  EXPECT_TRUE(fall->State());
  EXPECT_FALSE(rise->State());
  EXPECT_EQ(Playing(*counter.audioAdd), 2);
  counter.SetCount(1234567);
  EXPECT_EQ(text->GetText(), "1,234,567");
  EXPECT_EQ(counter.Count(), 1234567);
}

TEST_F(UICounterTest, AResourceCounterAbbreviatesAndPulsesTheSameWay) {
  GameObject& object = runtime->CreateGameObject("Resource");
  object.SetActive(false);
  UIResourceCounter& counter = object.AddComponent<UIResourceCounter>();
  counter.text = text;
  object.SetActive(true);
  counter.SetCount(999);
  EXPECT_EQ(text->GetText(), "999");
  Rest();
  // 1500 / 1000 = 1.5, shown with its suffix, while 999 above is still written in full.
  counter.SetCount(1500);
  EXPECT_EQ(text->GetText(), "1.5K");
  EXPECT_TRUE(rise->State());
  counter.SetCount(2);
  EXPECT_TRUE(fall->State());
}

TEST_F(UICounterTest, TheLifeIconPulsesOnlyOnALoss) {
  UILifeCounter& lives = runtime->CreateGameObject("Lives").AddComponent<UILifeCounter>();
  lives.text = text;
  // Here the tween is assigned by field, so the order on the label plays no part.
  lives.icon = fall;
  lives.SetCount(3);
  Rest();
  lives.SetCount(2);
  EXPECT_TRUE(fall->State());
  EXPECT_EQ(text->GetText(), "2");
  Rest();
  lives.SetCount(3);
  EXPECT_FALSE(fall->State());
  EXPECT_EQ(text->GetText(), "3");
}

TEST_F(UICounterTest, TheExperienceBarClosesOnItsTargetAtFivePerSecond) {
  GameObject& object = runtime->CreateGameObject("Level");
  UIPlayerLevel& level = object.AddComponent<UIPlayerLevel>();
  level.textLevel = text;
  auto& fill = object.AddComponent<engine::Image>();
  level.fillExp = &fill;
  runtime->Step();
  EXPECT_FLOAT_EQ(fill.FillAmount(), 0.f);
  level.SetExpPercent(1.f);
  runtime->Step();
  // One frame is 1/60 s, so at 5 per second the bar moves 5 / 60 = 0.0833 towards its target.
  EXPECT_NEAR(level.CurExpPercent(), 5.f / 60.f, 1e-6f);
  EXPECT_NEAR(fill.FillAmount(), 0.0833f, 1e-4f);
  // 0.25 s at 5 per second allows a move of 1.25, more than the 0.917 left, so the bar must stop
  // at exactly 1 and not overshoot.
  runtime->Step(0.25f);  // a long frame jumps to the target
  EXPECT_FLOAT_EQ(fill.FillAmount(), 1.f);
  level.SetLevel(3);
  EXPECT_EQ(text->GetText(), "3");
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
