/*
 * Checks a tween that shows or hides its object after a delay, by stepping a bare runtime frame by
 * frame. Each completion is logged together with the object's active flag at that moment, so the
 * log proves both which transition finished and whether the flag changed before or after the
 * listeners. Transitions advance only while the runtime steps, and a duration of 0.5 s ends on the
 * 30th frame. State reads the side being headed for, so it changes as soon as a transition starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/tween/TweenSystem.h"
#include "tween/TweenActive.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using engine::Runtime;

class TweenActiveTest : public ::testing::Test {
 protected:
  TweenActiveTest() {
    tween.timeIn = 0.5f;
    tween.timeOut = 0.5f;
    tween.onInComplete.AddListener([this] { events.push_back(object.ActiveSelf() ? "in, shown" : "in, hidden"); });
    tween.onOutComplete.AddListener([this] { events.push_back(object.ActiveSelf() ? "out, shown" : "out, hidden"); });
  }

  // The runtime must stay declared first: the object is created from it and the tween from the
  // object, and members are initialised in this order.
  Runtime runtime;
  GameObject& object = runtime.CreateGameObject("Blinker");
  TweenActive& tween = object.AddComponent<TweenActive>();
  std::vector<std::string> events;
};

TEST_F(TweenActiveTest, FirstActivationTakesTheObjectsActiveFlagAsState) {
  // Before the first frame the state is still false even though the object is active, so the tests
  // step once before they use the tween.
  EXPECT_FALSE(tween.State());
  runtime.Step();
  EXPECT_TRUE(tween.State());
  tween.In();  // already in
  runtime.StepSeconds(1.f);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(runtime.tweens().ActiveCount(), 0u);
}

TEST_F(TweenActiveTest, ForceInHidesAtOnceAndShowsAfterTimeInWithListenersRunningWhileHidden) {
  runtime.Step();
  tween.ForceIn();
  EXPECT_FALSE(object.ActiveSelf());
  EXPECT_TRUE(tween.State());
  // 29 frames are 0.483 s, just under timeIn, and the next frame completes it.
  runtime.StepFrames(29);
  EXPECT_FALSE(object.ActiveSelf());
  runtime.Step();
  EXPECT_TRUE(object.ActiveSelf());
  // The in listeners run before the object is shown, so they still see it hidden.
  EXPECT_EQ(events, std::vector<std::string>{"in, hidden"});
}

TEST_F(TweenActiveTest, ForceOutOnAnInactiveObjectShowsAtOnceAndHidesAfterTimeOut) {
  runtime.Step();
  // This sets state and flag at once without a transition, and it adds no entry to the log.
  tween.ForceSetState(false);
  EXPECT_FALSE(object.ActiveSelf());
  // The tween is already out, yet the forced call plays the whole transition again, which is why
  // the object has to be shown first.
  tween.ForceOut();
  EXPECT_TRUE(object.ActiveSelf());
  EXPECT_FALSE(tween.State());
  runtime.StepFrames(29);
  EXPECT_TRUE(object.ActiveSelf());
  runtime.Step();
  EXPECT_FALSE(object.ActiveSelf());
  // Here the object is hidden before the listeners run, the reverse of the order for in.
  EXPECT_EQ(events, std::vector<std::string>{"out, hidden"});
}

TEST_F(TweenActiveTest, SwitchRestartsWithoutCompletingTheInterruptedTransition) {
  runtime.Step();
  tween.Switch();  // in -> out; the object stays shown until the end
  runtime.StepFrames(20);
  EXPECT_TRUE(object.ActiveSelf());
  tween.Switch();  // back to in before out finished: out never completes
  // The new transition gets its full 30 frames, and the 20 spent on the way out do not count. The
  // object was never hidden, hence "in, shown".
  runtime.StepFrames(30);
  EXPECT_TRUE(object.ActiveSelf());
  EXPECT_EQ(events, std::vector<std::string>{"in, shown"});
}

TEST_F(TweenActiveTest, RealTimeByDefaultGameTimeOnRequest) {
  runtime.Step();
  runtime.time().SetTimeScale(0.f);
  tween.Out();
  runtime.StepFrames(30);
  EXPECT_FALSE(object.ActiveSelf());
  tween.ignoreTimeScale = false;
  tween.In();
  // At time scale 0 no game time passes, so even four times the duration makes no progress.
  runtime.StepFrames(120);
  EXPECT_FALSE(object.ActiveSelf());
  runtime.time().SetTimeScale(1.f);
  runtime.StepFrames(30);
  EXPECT_TRUE(object.ActiveSelf());
}

TEST_F(TweenActiveTest, ZeroDurationSwitchesAtTheNextTweenPass) {
  runtime.Step();
  tween.timeOut = 0.f;
  tween.Out();
  // Even a zero duration does not act inside the call. The object is hidden during the next step.
  EXPECT_TRUE(object.ActiveSelf());
  runtime.Step();
  EXPECT_FALSE(object.ActiveSelf());
  EXPECT_EQ(events, std::vector<std::string>{"out, hidden"});
}

TEST_F(TweenActiveTest, DestroyedDuringATransitionEndsQuietly) {
  runtime.Step();
  tween.ForceIn();
  runtime.StepFrames(5);
  // The transition is cut off at frame 5 of 30. It must raise no event and leave no running tween
  // behind.
  runtime.Destroy(object);
  runtime.StepSeconds(1.f);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(runtime.tweens().ActiveCount(), 0u);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
