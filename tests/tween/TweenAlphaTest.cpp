/*
 * Checks a fade between an out value of 0 and an in value of 1, stepping the runtime and comparing
 * alpha with the share of the duration that has passed. Calls such as In or Out start a
 * transition, which later frames advance and which logs its name on completion. State changes at
 * the call, alpha follows over the frames, and the event comes last. An interrupted transition
 * logs nothing, so the event list also shows which ones were cut short.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tween/TweenAlpha.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::CanvasGroup;
using engine::Ease;
using engine::GameObject;
using engine::Runtime;

// 1/60 s frames; a 0.5 s transition completes in the 30th tween pass after it starts.
class TweenAlphaTest : public ::testing::Test {
 protected:
  TweenAlphaTest() {
    tween.timeIn = 0.5f;
    tween.timeOut = 0.5f;
    // With linear easing alpha moves by 1/30 per frame, so expected values can be read straight
    // from the frame count.
    tween.easeIn = Ease::Linear;
    tween.easeOut = Ease::Linear;
    tween.onInComplete.AddListener([this] { events.push_back("in"); });
    tween.onOutComplete.AddListener([this] { events.push_back("out"); });
  }
  float Alpha() const { return group.Alpha(); }
  size_t Running() { return runtime.tweens().ActiveCount(); }

  // The declaration order matters: the runtime creates the object, and the object creates both
  // components.
  Runtime runtime;
  GameObject& object = runtime.CreateGameObject("Fader");
  CanvasGroup& group = object.AddComponent<CanvasGroup>();
  TweenAlpha& tween = object.AddComponent<TweenAlpha>();
  std::vector<std::string> events;
};

TEST_F(TweenAlphaTest, FirstActivationAppliesTheStartState) {
  EXPECT_FALSE(tween.State());
  runtime.Step();
  EXPECT_TRUE(tween.State());
  EXPECT_EQ(Alpha(), 1.f);

  GameObject& other = runtime.CreateGameObject("Hidden");
  other.AddComponent<CanvasGroup>();
  auto& hidden = other.AddComponent<TweenAlpha>();
  // The start state is applied during the first frame, so it has to be changed before that step.
  // It sets alpha to 0 without raising an out event.
  hidden.startState = false;
  runtime.Step();
  EXPECT_FALSE(hidden.State());
  EXPECT_EQ(other.GetComponent<CanvasGroup>()->Alpha(), 0.f);
  EXPECT_TRUE(events.empty());
}

TEST_F(TweenAlphaTest, InWhileInDoesNothing) {
  runtime.Step();
  group.SetAlpha(0.8f);  // someone else's write stays
  tween.In();
  EXPECT_EQ(Running(), 0u);
  runtime.StepSeconds(1.f);
  EXPECT_EQ(Alpha(), 0.8f);
  EXPECT_TRUE(events.empty());
}

TEST_F(TweenAlphaTest, OutThenInPlayFullTransitionsAndStateReadsTheTargetStateThroughout) {
  runtime.Step();
  tween.Out();
  EXPECT_FALSE(tween.State());
  EXPECT_EQ(Alpha(), 1.f);  // jumped to the in value, which it already had
  runtime.StepFrames(15);
  EXPECT_NEAR(Alpha(), 0.5f, 1e-4);
  runtime.StepFrames(15);
  EXPECT_EQ(Alpha(), 0.f);
  EXPECT_EQ(events, std::vector<std::string>{"out"});

  tween.easeIn = Ease::OutCubic;  // read when the transition starts
  tween.In();
  EXPECT_TRUE(tween.State());
  runtime.StepFrames(15);
  // Cubic ease-out at half time gives 1 - 0.5³ = 0.875. A transition still using the linear ease
  // would be at 0.5.
  EXPECT_NEAR(Alpha(), 0.875f, 1e-4);
  runtime.StepFrames(15);
  EXPECT_EQ(Alpha(), 1.f);
  EXPECT_EQ(events, (std::vector<std::string>{"out", "in"}));
}

TEST_F(TweenAlphaTest, ForceInWhileInReplaysTheWholeTransitionAndTheInterruptedOneRaisesNothing) {
  runtime.Step();
  tween.Out();
  runtime.StepFrames(10);
  tween.ForceIn();  // kills the transition to out
  // The forced call jumps to the opposite end first, dropping the 0.67 that the fade out had
  // reached.
  EXPECT_EQ(Alpha(), 0.f);
  runtime.StepFrames(30);
  EXPECT_EQ(Alpha(), 1.f);
  // Ten frames of out plus thirty of in would have been enough for both to finish. The missing
  // "out" shows that the first was stopped.
  EXPECT_EQ(events, std::vector<std::string>{"in"});

  tween.ForceIn();  // already in: jumps to out and plays in again
  EXPECT_EQ(Alpha(), 0.f);
  runtime.StepFrames(15);
  EXPECT_NEAR(Alpha(), 0.5f, 1e-4);
  runtime.StepFrames(15);
  EXPECT_EQ(events, (std::vector<std::string>{"in", "in"}));

  tween.ForceOut();
  EXPECT_EQ(Alpha(), 1.f);
  runtime.StepFrames(30);
  EXPECT_EQ(Alpha(), 0.f);
  EXPECT_EQ(events, (std::vector<std::string>{"in", "in", "out"}));
}

TEST_F(TweenAlphaTest, InDuringATransitionToOutStartsFromTheOutValueStateWriteFromTheCurrentValue) {
  runtime.Step();
  tween.Out();
  runtime.StepFrames(12);
  const float midway = Alpha();
  // 12 of 30 frames take away 0.4.
  ASSERT_NEAR(midway, 0.6f, 1e-4);
  tween.In();
  // A plain In does not continue from 0.6. It drops to 0 and climbs from there, reaching 6/30 =
  // 0.2 six frames later.
  EXPECT_EQ(Alpha(), 0.f);
  runtime.StepFrames(6);
  EXPECT_NEAR(Alpha(), 0.2f, 1e-4);

  tween.Out();
  runtime.StepFrames(12);
  const float from = Alpha();
  // SetState eases from wherever alpha is, here 0.6, and still takes the full timeIn. Half of it
  // therefore covers half of the remaining 0.4 and ends at 0.8.
  tween.SetState(true);  // no jump
  EXPECT_EQ(Alpha(), from);
  runtime.StepFrames(15);
  EXPECT_NEAR(Alpha(), from + (1.f - from) * 0.5f, 1e-4);
  EXPECT_TRUE(events.empty());
}

TEST_F(TweenAlphaTest, ForceSetStateLeavesTheRunningTransitionToFinishAndComplete) {
  tween.startState = false;
  runtime.Step();
  tween.In();
  runtime.StepFrames(10);
  // State and alpha are overwritten, but the running transition is not stopped and keeps its place
  // in time.
  tween.ForceSetState(false);
  EXPECT_FALSE(tween.State());
  EXPECT_EQ(Alpha(), 0.f);
  runtime.Step();
  // This is the eleventh frame of the same transition, so the value continues at 11/30 as if
  // nothing had been written in between.
  EXPECT_NEAR(Alpha(), 11.f / 30.f, 1e-4);  // the transition overwrites it
  runtime.StepFrames(19);
  // 10 + 1 + 19 frames complete it, and by then the state is back to true as well.
  EXPECT_TRUE(tween.State());
  EXPECT_EQ(Alpha(), 1.f);
  EXPECT_EQ(events, std::vector<std::string>{"in"});
}

TEST_F(TweenAlphaTest, SwitchAndTriggerOutWhenInCompleteChainTheTransitions) {
  tween.startState = false;
  tween.triggerOutWhenInComplete = true;
  std::vector<bool> stateAtIn;
  // The state is recorded inside the listener, because by the time the step returns the chained
  // transition has already changed it.
  tween.onInComplete.AddListener([&] { stateAtIn.push_back(tween.State()); });
  runtime.Step();
  tween.Switch();
  EXPECT_TRUE(tween.State());
  runtime.StepFrames(30);
  EXPECT_EQ(events, std::vector<std::string>{"in"});
  EXPECT_EQ(stateAtIn, std::vector<bool>{true});  // the chain starts after the listeners
  EXPECT_FALSE(tween.State());
  EXPECT_EQ(Alpha(), 1.f);  // out starts from the in value
  runtime.Step();           // the chained transition joins the next pass
  EXPECT_NEAR(Alpha(), 1.f - 1.f / 30.f, 1e-4);
  // One frame of the chained fade has already run, so 29 more complete it.
  runtime.StepFrames(29);
  EXPECT_EQ(events, (std::vector<std::string>{"in", "out"}));
  EXPECT_EQ(Alpha(), 0.f);
}

TEST_F(TweenAlphaTest, ZeroDurationCompletesAndDelaysHoldTheValue) {
  runtime.Step();
  tween.timeOut = 0.f;
  tween.Out();
  // A zero duration still needs one step before the value and the event arrive.
  runtime.Step();
  EXPECT_EQ(Alpha(), 0.f);
  EXPECT_EQ(events, std::vector<std::string>{"out"});

  tween.delayIn = 0.25f;
  tween.In();
  // The delay of 0.25 s lasts 15 frames, so after 14 the value has not moved.
  runtime.StepFrames(14);
  EXPECT_EQ(Alpha(), 0.f);
  // 30 frames in total are 15 of delay and 15 of fading, half of the 0.5 s duration. The last 15
  // bring it to 45 frames.
  runtime.StepFrames(16);
  EXPECT_NEAR(Alpha(), 0.5f, 1e-4);
  runtime.StepFrames(15);
  EXPECT_EQ(Alpha(), 1.f);
  EXPECT_EQ(events, (std::vector<std::string>{"out", "in"}));
}

TEST_F(TweenAlphaTest, RealTimeByDefaultGameTimeOnRequest) {
  runtime.Step();
  runtime.time().SetTimeScale(0.f);
  tween.Out();
  // Frames still carry real time at scale 0, which is what the tween counts by default.
  runtime.StepFrames(30);
  EXPECT_EQ(events, std::vector<std::string>{"out"});
  tween.ignoreTimeScale = false;
  tween.In();
  // Once bound to game time the fade stays at its starting value for as long as the scale is 0,
  // and it runs normally when the scale returns.
  runtime.StepFrames(60);
  EXPECT_EQ(Alpha(), 0.f);
  runtime.time().SetTimeScale(1.f);
  runtime.StepFrames(30);
  EXPECT_EQ(Alpha(), 1.f);
}

TEST_F(TweenAlphaTest, ActiveWhenInShowsTheObjectOnlyForTransitionsToIn) {
  tween.activeWhenIn = true;
  runtime.Step();
  tween.Out();
  runtime.StepFrames(30);
  // The object is switched off by hand before each direction. Starting In switches it on at once,
  // while starting Out leaves it off.
  object.SetActive(false);
  tween.In();
  EXPECT_TRUE(object.ActiveSelf());
  runtime.StepFrames(30);
  object.SetActive(false);
  tween.Out();
  EXPECT_FALSE(object.ActiveSelf());
  runtime.StepFrames(30);  // transitions run on inactive objects too
  EXPECT_EQ(Alpha(), 0.f);
  EXPECT_EQ(events, (std::vector<std::string>{"out", "in", "out"}));
}

TEST_F(TweenAlphaTest, OutWithDestroyAndDeactivateHidesBeforeListenersAndDestroysAtFrameEnd) {
  tween.destroyWhenOut = true;
  tween.disactiveWhenOut = true;
  bool activeAtListener = true;
  // The flag has to be read inside the listener, since the object no longer exists when the step
  // returns.
  tween.onOutComplete.AddListener([&] { activeAtListener = object.ActiveSelf(); });
  // The reference turns false once the object is destroyed, so it can be tested after `object`
  // itself must no longer be used.
  engine::Ref<GameObject> ref(object);
  runtime.Step();
  tween.Out();
  runtime.StepFrames(29);
  EXPECT_TRUE(ref);
  // The last frame hides the object, then runs the listeners, and destroys it by the end of the
  // frame.
  runtime.Step();
  EXPECT_FALSE(activeAtListener);
  EXPECT_EQ(events, std::vector<std::string>{"out"});
  EXPECT_FALSE(ref);
}

TEST_F(TweenAlphaTest, MultiplierScalesByTheOriginOfTheLastTargetWhileWritingTheFirst) {
  GameObject& both = runtime.CreateGameObject("Both");
  both.AddComponent<CanvasGroup>().SetAlpha(0.2f);
  auto& image = both.AddComponent<engine::Image>();
  image.SetColor({0.1f, 0.2f, 0.3f, 0.5f});
  auto& fade = both.AddComponent<TweenAlpha>();
  // The origin comes from the image's alpha of 0.5 and not from the canvas group's 0.2, although
  // the canvas group is the one being written.
  EXPECT_EQ(fade.OriginValue(), 0.5f);
  fade.multiplier = true;
  fade.SetValue(1.f);
  // With the multiplier on, the written alpha is 1 × 0.5.
  EXPECT_EQ(both.GetComponent<CanvasGroup>()->Alpha(), 0.5f);
  EXPECT_EQ(image.GetColor().a, 0.5f);  // untouched: the canvas group comes first
  // Reading undoes the scaling: 0.5 / 0.5 gives back the 1 that was set.
  EXPECT_EQ(fade.CurValue(), 1.f);
}

TEST_F(TweenAlphaTest, ColourTargetsKeepTheirTintAndAnObjectWithoutTargetsStillCompletes) {
  GameObject& label = runtime.CreateGameObject("Label");
  auto& text = label.AddComponent<engine::Text>();
  text.SetColor({0.9f, 0.8f, 0.7f, 1.f});
  auto& fade = label.AddComponent<TweenAlpha>();
  fade.SetValue(0.25f);
  // Only the alpha channel of the colour is replaced.
  EXPECT_EQ(text.GetColor(), engine::Color(0.9f, 0.8f, 0.7f, 0.25f));

  GameObject& bare = runtime.CreateGameObject("Bare");
  // With neither a canvas group nor a graphic there is nothing to write, but the timing and the
  // event must still work. CurValue then answers the out value.
  auto& none = bare.AddComponent<TweenAlpha>();
  none.timeOut = 0.1f;
  int outs = 0;
  none.onOutComplete.AddListener([&] { ++outs; });
  runtime.Step();
  none.Out();
  runtime.StepSeconds(0.2f);
  EXPECT_EQ(outs, 1);
  EXPECT_EQ(none.CurValue(), 0.f);
}

TEST_F(TweenAlphaTest, DestroyedDuringATransitionEndsQuietly) {
  runtime.Step();
  tween.Out();
  runtime.StepFrames(10);
  runtime.Destroy(object);
  // The first step lets the destruction take effect. The following second is longer than the rest
  // of the fade, so a surviving tween would have completed and logged its event.
  runtime.Step();
  runtime.StepSeconds(1.f);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Running(), 0u);
  // A tween still writing to the destroyed component could also show up as a logged failure, so
  // the log is searched as well.
  EXPECT_FALSE(runtime.log().Contains("failed"));
}

TEST_F(TweenAlphaTest, EventListsCallTheOperationsByName) {
  GameObject& button = runtime.CreateGameObject("Button");
  auto& relay = button.AddComponent<TweenAlpha>();  // any component with an event list
  // The action is bound by the operation's name and not by a function, so renaming Switch would
  // break such a binding without a compile error.
  relay.onOutComplete.AddAction(tween, "Switch");
  runtime.Step();
  relay.timeOut = 0.f;
  // The relay's own fade out only serves to raise its event. With a zero duration that happens in
  // the next step, and the bound Switch then flips the other tween's state at once.
  relay.Out();
  runtime.Step();
  EXPECT_FALSE(tween.State());  // Switch from in played the transition to out
  // Each of these names must stay registered with the type, because event lists find the operation
  // by its text.
  for (const char* name : {"In", "Out", "ForceIn", "ForceOut", "Switch"})
    EXPECT_NE(TweenAlpha::StaticType().FindOperation(name), nullptr) << name;
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
