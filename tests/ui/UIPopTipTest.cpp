/*
 * Exercises a column of pop-up messages from request to removal. Requests wait in infos and enter
 * one at a time, addTime apart, becoming entries of activeItems. Each new entry pushes the older
 * messages one pose further, and a message that reaches the last pose or outstays its current one
 * goes to idleItems, from where a later request can reuse it.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Text.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenPosition.h"
#include "tween/TweenScale.h"
#include "ui/UIPopTip.h"
#include "ui/UIPopTipItem.h"
#include "ui/UiTestSupport.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using engine::Vector3;

// A column with four poses and a message template with its three tweens.
class UIPopTipTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    SetUpScene();
    AddAudio();
    GameObject& prefab = Template("Message");
    prefab.AddComponent<engine::RectTransform>();
    auto& item = prefab.AddComponent<UIPopTipItem>();
    item.text = &prefab.AddComponent<engine::Text>();
    item.audioIn = &Sound("pop");
    prefab.AddComponent<TweenAlpha>();
    prefab.AddComponent<TweenScale>();
    prefab.AddComponent<TweenPosition>();

    column = &Rect("Column").gameObject().AddComponent<UIPopTip>();
    column->addTime = 0.3f;
    column->timeStep = 0.1f;
    // Each pose gives alpha, scale, position and stay time. The 10 s stay is long enough that
    // messages move on only by being pushed, unless a test shortens it.
    column->stepInfos = {{0.f, 0.f, {0.f, 0.f}, 10.f},
                         {1.f, 1.f, {0.f, 50.f}, 10.f},
                         {0.8f, 0.9f, {0.f, 100.f}, 10.f},
                         {0.f, 0.5f, {0.f, 150.f}, 10.f}};
    column->popTipItemPrefab = &prefab;
  }
  // Counts message objects, not entries: a request served from the pool adds no child.
  size_t Entered() const { return column->gameObject().ChildCount(); }
  UIPopTipItem& Message(size_t i) const { return *column->gameObject().Child(i).GetComponent<UIPopTipItem>(); }
  // Steps until the next waiting request has entered; the seconds that took.
  float UntilNextEntry() {
    // An entry is noticed by the queue getting shorter, so a request must already be waiting.
    // Otherwise, or when nothing enters within 599 frames, the result is -1.
    const size_t waiting = column->infos.size();
    for (int frame = 1; frame < 600; ++frame) {
      runtime->Step();
      if (column->infos.size() < waiting) return frame / 60.f;
    }
    return -1.f;
  }

  UIPopTip* column = nullptr;
};

TEST_F(UIPopTipTest, RequestsOfOneFrameEnterOneByOneAddTimeApart) {
  for (int i = 0; i < 5; ++i) column->AddPureText("tip " + std::to_string(i));
  std::vector<float> gaps;
  for (int i = 0; i < 3; ++i) gaps.push_back(UntilNextEntry());
  // The first request waits addTime as well, so all three gaps are about 0.3 s. The tolerance is
  // one and a half frames, 0.025 s.
  for (float gap : gaps) EXPECT_NEAR(gap, 0.3f, 1.5f / 60.f);
  EXPECT_EQ(Message(0).text->GetText(), "tip 0");
  EXPECT_EQ(Message(2).text->GetText(), "tip 2");
  EXPECT_EQ(column->infos.size(), 2u);
  // The clip lasts 5 s and the third entry comes at about 0.9 s, so all three playings still
  // overlap.
  EXPECT_EQ(Playing(*Message(0).audioIn), 3);
}

TEST_F(UIPopTipTest, WithFourPosesAMessageIsPooledOnItsThirdMove) {
  for (int i = 0; i < 4; ++i) column->AddPureText("m");
  UntilNextEntry();
  UIPopTipItem& first = Message(0);
  EXPECT_EQ(first.step, 1) << "its own entry is the first move";
  EXPECT_TRUE(first.isActive);
  UntilNextEntry();
  EXPECT_EQ(first.step, 2);
  UntilNextEntry();
  // Step 3 is the index of the last of the four poses, so the message leaves activeItems here and
  // only the second and third remain.
  EXPECT_EQ(first.step, 3);
  ASSERT_EQ(column->idleItems.size(), 1u);
  EXPECT_EQ(column->idleItems.front().Get(), &first);
  EXPECT_FALSE(first.isActive);
  EXPECT_EQ(column->activeItems.size(), 2u);

  // Longer than the 0.1 s timeStep but shorter than the 0.3 s addTime, so the fourth message has
  // not yet reused this object.
  runtime->StepSeconds(0.2f);
  auto* position = first.GetComponent<TweenPosition>();
  EXPECT_EQ(position->valueIn, Vector3(0.f, 150.f, 0.f)) << "heading for the last pose";
  UntilNextEntry();
  EXPECT_EQ(Entered(), 3u) << "the fourth message reuses the pooled one";
  EXPECT_EQ(first.step, 1);
}

TEST_F(UIPopTipTest, ContentIsLookedUpByPropertyNameForItsKind) {
  column->Add(PopTipType::Level, std::make_shared<const PopTipContent>(PopTipContent::Level(3)));
  column->AddPureText("Well done");
  column->Add(PopTipType::Level, std::make_shared<const PopTipContent>(PopTipContent::Text("no level")));
  // A number under the expected name is turned into text. The request before it has content
  // without the level property and the one after has no content at all; both show an empty text.
  column->Add(PopTipType::PureText, std::make_shared<const PopTipContent>(PopTipContent{{"text", 42}}));
  column->Add(PopTipType::Level, nullptr);
  std::vector<std::string> shown;
  for (int i = 0; i < 5; ++i) {
    UntilNextEntry();
    shown.push_back(column->activeItems.back()->text->GetText());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"LEVEL 3 STARTS", "Well done", "", "42", ""}));

  UIPopTipItem& item = *column->activeItems.back();
  item.text->SetText("kept");
  // Type None leaves the label alone, whereas a kind whose property is missing empties it.
  item.SetType(PopTipType::None);
  EXPECT_EQ(item.text->GetText(), "kept");
}

TEST_F(UIPopTipTest, ClearRemovesVisibleMessagesAndDropsWaitingRequests) {
  for (int i = 0; i < 3; ++i) column->AddPureText("m");
  UntilNextEntry();
  UntilNextEntry();
  column->Clear();
  EXPECT_TRUE(column->activeItems.empty());
  EXPECT_TRUE(column->infos.empty());
  // Waits far beyond addTime, so a request that had survived Clear would have entered by now.
  runtime->StepSeconds(2.f);
  EXPECT_EQ(Entered(), 0u);
}

TEST_F(UIPopTipTest, AMessageNotPushedAgainFadesOutAfterItsPosesStay) {
  // Index 1 is the pose a message holds after its own entry. With a 0.5 s stay it is still active
  // at 0.45 s and has expired at 0.55 s.
  column->stepInfos[1].stayTime = 0.5f;
  column->AddPureText("alone");
  UntilNextEntry();
  UIPopTipItem& item = Message(0);
  runtime->StepSeconds(0.45f);
  EXPECT_TRUE(item.isActive);
  runtime->StepSeconds(0.1f);
  EXPECT_FALSE(item.isActive);
  auto* alpha = item.GetComponent<TweenAlpha>();
  auto* scale = item.GetComponent<TweenScale>();
  EXPECT_FALSE(alpha->State());
  EXPECT_FLOAT_EQ(alpha->valueOut, 0.f);
  EXPECT_EQ(scale->valueOut, Vector3(0.5f));
  // Expiry advances the step by one only, from 1 to 2, although the tweens head for the last pose
  // with alpha 0 and scale 0.5.
  EXPECT_EQ(item.step, 2);
  EXPECT_EQ(column->idleItems.size(), 1u);
  runtime->StepSeconds(0.2f);
  EXPECT_NEAR(alpha->CurValue(), 0.f, 1e-5f);
}

TEST_F(UIPopTipTest, AColumnWithFewerThanTwoPosesShowsNothingAndSaysSo) {
  column->stepInfos.resize(1);
  column->AddPureText("m");
  runtime->StepSeconds(1.f);
  EXPECT_EQ(Entered(), 0u);
  EXPECT_TRUE(runtime->log().Contains("needs two poses or more"));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
