/*
 * Drives a page's in and out requests over simulated time and checks its state, events, sounds and
 * active flag. The fixture builds one page whose listeners append to a shared list, so the content
 * of that list shows which requests completed and in what order. Tests set the delays first, then
 * make a request, then step the runtime.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/UIPage.h"
#include "ui/UiTestSupport.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;

class UIPageTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    SetUpScene();
    AddAudio();
    GameObject& object = runtime->CreateGameObject("Page");
    page = &object.AddComponent<UIPage>();
    page->audioIn = &Sound("page in");
    page->audioOut = &Sound("page out");
    page->onIn.AddListener([this] { heard.push_back("in"); });
    page->onOut.AddListener([this] { heard.push_back("out"); });
    runtime->Step();
  }

  UIPage* page = nullptr;
  std::vector<std::string> heard;
};

TEST_F(UIPageTest, InComesInAfterItsDelayWithItsSoundAndEvent) {
  page->delayIn = 0.5f;
  page->In();
  // 0.45 s falls short of the 0.5 s delay and the next 0.1 s passes it, which leaves room for
  // frame rounding on both sides.
  runtime->StepSeconds(0.45f);
  EXPECT_FALSE(page->State());
  EXPECT_TRUE(heard.empty());
  runtime->StepSeconds(0.1f);
  EXPECT_TRUE(page->State());
  EXPECT_EQ(heard, std::vector<std::string>{"in"});
  EXPECT_EQ(Playing(*page->audioIn), 1);
}

TEST_F(UIPageTest, OutWithinTheInDelayCancelsEveryInEffect) {
  page->delayIn = 0.5f;
  page->In();
  runtime->StepSeconds(0.2f);
  page->Out();
  // Runs to 1.2 s, well past the 0.5 s at which the in request would have completed.
  runtime->StepSeconds(1.f);
  EXPECT_FALSE(page->State());
  EXPECT_EQ(heard, std::vector<std::string>{"out"});
  EXPECT_EQ(Playing(*page->audioIn), 0);
  EXPECT_EQ(Playing(*page->audioOut), 1);
}

TEST_F(UIPageTest, InDuringAPendingDeactivationKeepsThePageActiveAndIn) {
  page->disactiveWhenOut = true;
  page->delayOut = 0.25f;
  page->delayDisactive = 0.5f;
  page->Out();
  // Out completes at 0.25 s and deactivation is due 0.5 s later, at 0.75 s, so the In at 0.5 s
  // arrives between the two.
  runtime->StepSeconds(0.5f);  // gone out, deactivation pending
  EXPECT_EQ(heard, std::vector<std::string>{"out"});
  page->In();
  runtime->StepSeconds(2.f);
  EXPECT_TRUE(page->gameObject().ActiveSelf());
  EXPECT_TRUE(page->State());

  page->Out();
  runtime->StepSeconds(0.8f);
  EXPECT_FALSE(page->gameObject().ActiveSelf()) << "without a new In it is deactivated after the delay";
}

TEST_F(UIPageTest, AZeroDelayStillWaitsForTheNextFrameAndSettingStateIsImmediate) {
  page->In();
  EXPECT_FALSE(page->State());
  EXPECT_TRUE(heard.empty());
  runtime->Step();
  EXPECT_TRUE(page->State());

  page->delayOut = 1.f;
  // SetState stores the value at once, while the out event still waits for its 1 s delay. The
  // opposite call cancels that wait, so "out" is never heard.
  page->SetState(false);
  EXPECT_FALSE(page->State()) << "stored before the out-routine completes";
  page->SetState(true);
  EXPECT_TRUE(page->State());
  runtime->StepSeconds(2.f);
  EXPECT_EQ(heard, (std::vector<std::string>{"in", "in"})) << "the out request was cancelled";
}

TEST_F(UIPageTest, DelaysRunInScaledTimeAndActiveWhenInWakesAnInactivePage) {
  page->gameObject().SetActive(false);
  page->activeWhenIn = true;
  page->delayIn = 0.5f;
  // At half speed, 0.9 s of stepping advances the delay by only 0.45 s; the further 0.2 s brings
  // it to 0.55 s, past the 0.5 s limit.
  runtime->time().timeScale = 0.5f;
  page->In();
  EXPECT_TRUE(page->gameObject().ActiveSelf());
  runtime->StepSeconds(0.9f);
  EXPECT_FALSE(page->State());
  runtime->StepSeconds(0.2f);
  EXPECT_TRUE(page->State());
}

TEST_F(UIPageTest, TriggerInOnStartFiresOnlyTheEvent) {
  GameObject& object = runtime->CreateGameObject("Start Page");
  // Kept inactive while it is set up, so the start trigger cannot run before the flag and the
  // listener are in place.
  object.SetActive(false);
  UIPage& other = object.AddComponent<UIPage>();
  other.triggerInOnStart = true;
  other.audioIn = page->audioIn;
  int fired = 0;
  other.onIn.AddListener([&] { ++fired; });
  runtime->Step();
  EXPECT_EQ(fired, 0) << "only when it first becomes active";
  object.SetActive(true);
  runtime->Step();
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(other.State());
  EXPECT_EQ(Playing(*page->audioIn), 0);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
