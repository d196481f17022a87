/*
 * Runs small controllers, built in code, through the animator and checks event timing,
 * transitions, blending, root motion, parameters and error reports. A test fills the fixture's
 * controller, adds probe components, attaches the animator last and then steps the runtime by
 * chosen amounts, so playback times can be worked out by hand. Clips belong to the test body,
 * while states and the animator only point to clips and controller. One test calls the state
 * machine's event search directly, without a runtime.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// Records the animation events it receives with the frame they came in.
class AnimEventProbe : public Component {
  GRENADIER_OBJECT(AnimEventProbe, Component)

 public:
  // Event letter with the frame count on arrival. The first Step is frame 1, so an entry tells
  // which step delivered the event.
  std::vector<std::pair<std::string, long long>> received;
  void OnA() { Note("A"); }
  void OnB() { Note("B"); }
  void OnC() { Note("C"); }

 private:
  void Note(const char* name) { received.emplace_back(name, runtime().time().frameCount); }
};

// Clip events carry these operation names, "OnA" for instance, while the probe records only the
// short letter.
GRENADIER_REFLECT(AnimEventProbe) {
  type.Operation("OnA", &AnimEventProbe::OnA).Operation("OnB", &AnimEventProbe::OnB).Operation("OnC", &AnimEventProbe::OnC);
}

// Takes over root motion and adds up what the animator offers.
class RootMotionTaker : public Component {
  GRENADIER_OBJECT(RootMotionTaker, Component)

 public:
  Vector3 total{0.f};
  int calls = 0;
  void OnAnimatorMove() override {
    ++calls;
    // DeltaPosition covers the current frame alone, so the sum over the calls is the whole
    // distance travelled.
    total += GetComponent<Animator>()->DeltaPosition();
  }
};

GRENADIER_REFLECT(RootMotionTaker) {}

// The caller owns the clip and a state keeps just a raw pointer to it, so the result must be held
// for as long as the runtime is stepped.
std::unique_ptr<AnimationClip> Clip(float length, bool loop, std::vector<AnimationEvent> events = {}) {
  auto clip = std::make_unique<AnimationClip>();
  clip->length = length;
  clip->loop = loop;
  clip->events = std::move(events);
  return clip;
}

AnimatorCondition Condition(AnimatorConditionMode mode, const std::string& parameter) {
  AnimatorCondition c;
  c.mode = mode;
  c.parameter = parameter;
  return c;
}

// The path is relative to the animator's object: "Leg.L" is its direct child.
AnimationClipCurve Channel(const std::string& path, AnimatedProperty property, AnimationCurve curve) {
  AnimationClipCurve c;
  c.path = path;
  c.property = property;
  c.curve = std::move(curve);
  return c;
}

// A null clip is allowed and makes a state without motion, handy where only transitions matter.
AnimatorState State(const std::string& name, AnimationClip* clip) {
  AnimatorState s;
  s.name = name;
  s.clip = clip;
  return s;
}

AnimatorControllerParameter Param(const std::string& name, AnimatorControllerParameterType type, float f = 0.f,
                                  int i = 0) {
  AnimatorControllerParameter p;
  p.name = name;
  p.type = type;
  p.defaultFloat = f;
  p.defaultInt = i;
  return p;
}

// No exit time is set, so the trigger alone decides when the transition is taken.
AnimatorStateTransition OnTrigger(const std::string& destination, const std::string& trigger) {
  AnimatorStateTransition t;
  t.destination = destination;
  t.conditions.push_back(Condition(AnimatorConditionMode::If, trigger));
  return t;
}

// The exit time is measured in clip lengths, not seconds: 1 on a 0.5 s clip means after 0.5 s.
AnimatorStateTransition AtExit(const std::string& destination, float exitTime) {
  AnimatorStateTransition t;
  t.destination = destination;
  t.hasExitTime = true;
  t.exitTime = exitTime;
  return t;
}

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : object(runtime.CreateGameObject("Model")) {}

  // Adds the animator after the probes, so it can find them when it first advances.
  Animator& Attach(AnimatorController& c) {
    Animator& animator = object.AddComponent<Animator>();
    // The tests fill in the controller before this point. Setting it also logs what is wrong with
    // it, without waiting for a step.
    animator.SetController(&c);
    return animator;
  }
  // State info can only be asked whether it matches a name, so the controller's states are tried
  // in turn; "?" means none matched.
  std::string StateName(Animator& a) {
    for (const AnimatorState& s : controller.states)
      if (a.GetCurrentAnimatorStateInfo(0).IsName(s.name)) return s.name;
    return "?";
  }

  // Must stay ahead of object: members are initialised in declaration order, and object is created
  // through the runtime.
  Runtime runtime;
  GameObject& object;
  AnimatorController controller;
};

TEST_F(AnimatorTest, EventsFireOncePerPassAtTheirTimesIncludingAWrapInsideOneFrame) {
  auto clip = Clip(1.f, true, {{0.f, "OnA"}, {0.45f, "OnB"}, {0.95f, "OnC"}});
  controller.states.push_back(State("Loop", clip.get()));
  auto& probe = object.AddComponent<AnimEventProbe>();
  Attach(controller);

  // Frame 1 includes time 0 and so fires A. Frames 3 and 6 cover (0.6, 0.9] and (1.5, 1.8], where
  // no event lies. Frame 7 covers (1.8, 2.1] and gets C at 1.95 and A at 2.0.
  for (int i = 0; i < 7; ++i) runtime.Step(0.3f);  // playback reaches 2.1 s
  using Seen = std::vector<std::pair<std::string, long long>>;
  // Frame 4 covers (0.9, 1.2]: the end of one pass (C at 0.95) and the start of the next (A at 1.0).
  EXPECT_EQ(probe.received, (Seen{{"A", 1}, {"B", 2}, {"C", 4}, {"A", 4}, {"B", 5}, {"C", 7}, {"A", 7}}));
}

TEST(AnimatorEventsPassed, ComeInPlaybackOrderAndEventsAtOneTimeKeepTheClipsOrder) {
  // Events 0..3: one at 0.75, two at 0.5 (listed 1 then 2), one at 0.25.
  auto loop = Clip(1.f, true, {{0.75f, "OnC"}, {0.5f, "OnB"}, {0.5f, "OnA"}, {0.25f, "OnA"}});
  // Same events without looping, for the cases that stay inside a single pass.
  auto once = Clip(1.f, false, {{0.75f, "OnC"}, {0.5f, "OnB"}, {0.5f, "OnA"}, {0.25f, "OnA"}});
  struct Case {
    const char* what;
    const AnimationClip* clip;
    double from, to;
    // Normally the start of the interval is left out, because the previous frame already counted
    // it as its end; otherwise an event on a frame boundary would fire twice. A state that has
    // just begun has no previous frame, so its start is included.
    bool includeFrom;
    std::vector<size_t> expected;
  };
  // Indices refer to the clip's event list. The wrap from 0.7 to 1.3 meets 0.75 (event 0) and then
  // 1.25 (event 3). Going backward reverses the times, but the two events at 0.5 still come as 1,
  // 2.
  const std::vector<Case> cases = {
      {"forward", once.get(), 0.1, 0.8, false, {3, 1, 2, 0}},
      {"forward, the end counts, the start not", once.get(), 0.25, 0.5, false, {1, 2}},
      {"forward from a state's start", once.get(), 0.25, 0.3, true, {3}},
      {"backward, the end counts", once.get(), 0.8, 0.25, false, {0, 1, 2, 3}},
      {"backward, the start not", once.get(), 0.5, 0.1, false, {3}},
      {"a wrap", loop.get(), 0.7, 1.3, false, {0, 3}},
      {"two passes in one step", loop.get(), 0.4, 2.3, false, {1, 2, 0, 3, 1, 2, 0, 3}},
      {"no time passed", once.get(), 0.5, 0.5, false, {}},
  };
  // Shared by the cases on purpose: each call has to replace what the one before left, or the
  // later comparisons would see old events.
  std::vector<AnimatorStateMachine::PassedEvent> passed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimatorStateMachine::EventsPassed(*c.clip, c.from, c.to, c.includeFrom, passed);
    std::vector<size_t> indices;
    for (const auto& e : passed) indices.push_back(e.index);
    EXPECT_EQ(indices, c.expected);
  }
}

TEST_F(AnimatorTest, AFrameLongerThanTheClipFiresTheEventOnEveryPass) {
  auto clip = Clip(0.1f, true, {{0.05f, "OnA"}});
  controller.states.push_back(State("Loop", clip.get()));
  auto& probe = object.AddComponent<AnimEventProbe>();
  Attach(controller);
  // Three full passes and 0.02 s of a fourth, whose event at 0.35 is not reached yet.
  runtime.Step(0.32f);
  EXPECT_EQ(probe.received.size(), 3u);  // at 0.05, 0.15 and 0.25 of a 0.32 s frame
}

TEST_F(AnimatorTest, PausedOrDisabledAnimatorsFireNothingAndResumeWhereTheyStopped) {
  auto clip = Clip(1.f, true, {{0.5f, "OnA"}});
  controller.states.push_back(State("Loop", clip.get()));
  auto& probe = object.AddComponent<AnimEventProbe>();
  Animator& animator = Attach(controller);
  // Without this, disabling would start the state over and the 0.25 checked below would be lost.
  animator.SetKeepAnimatorStateOnDisable(true);

  // Steps of 0.25 add up exactly in binary, so the event time 0.5 is hit precisely rather than
  // just missed.
  runtime.Step(0.25f);
  animator.SetSpeed(0.f);
  // Two seconds would be two full cycles, so a clock that kept running, here or while disabled
  // below, would fire the event.
  for (int i = 0; i < 8; ++i) runtime.Step(0.25f);
  animator.SetSpeed(1.f);
  animator.SetEnabled(false);
  for (int i = 0; i < 8; ++i) runtime.Step(0.25f);
  EXPECT_TRUE(probe.received.empty());
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);

  animator.SetEnabled(true);
  runtime.Step(0.25f);
  // Moves on to 0.75 to show that the event reached at 0.5 does not fire a second time.
  runtime.Step(0.25f);
  ASSERT_EQ(probe.received.size(), 1u);
  EXPECT_EQ(probe.received[0].second, runtime.time().frameCount - 1);  // the frame that reached 0.5
}

TEST_F(AnimatorTest, ReEnablingStartsOverFromTheDefaultsUnlessTheStateIsKept) {
  controller.parameters = {Param("IsMoving", AnimatorControllerParameterType::Bool)};
  controller.states.push_back(State("Idle", nullptr));
  controller.states.push_back(State("Run", nullptr));
  AnimatorStateTransition run;
  run.destination = "Run";
  run.conditions.push_back(Condition(AnimatorConditionMode::If, "IsMoving"));
  controller.states[0].transitions.push_back(run);
  Animator& animator = Attach(controller);

  animator.SetBool("IsMoving", true);
  runtime.Step();
  EXPECT_EQ(StateName(animator), "Run");
  object.SetActive(false);
  object.SetActive(true);
  // Checked without a step in between: the restart has taken effect by the time the object is
  // active again.
  EXPECT_EQ(StateName(animator), "Idle");
  EXPECT_FALSE(animator.GetBool("IsMoving"));

  animator.SetKeepAnimatorStateOnDisable(true);
  // The restart cleared the parameter, so it is set again before the same cycle is repeated with
  // the state kept.
  animator.SetBool("IsMoving", true);
  runtime.Step();
  object.SetActive(false);
  object.SetActive(true);
  EXPECT_EQ(StateName(animator), "Run");
  EXPECT_TRUE(animator.GetBool("IsMoving"));
}

TEST_F(AnimatorTest, TriggersAreConsumedOnlyByTheTransitionTheyFire) {
  auto idle = Clip(1.f, true);
  auto throwing = Clip(0.5f, false);
  controller.parameters = {Param("Throw", AnimatorControllerParameterType::Trigger)};
  controller.states.push_back(State("Idle", idle.get()));
  controller.states.push_back(State("Throw", throwing.get()));
  controller.states[0].transitions.push_back(OnTrigger("Throw", "Throw"));
  // Throw is left by time alone and has no condition on the trigger, so a trigger set during it is
  // not used up by the exit.
  controller.states[1].transitions.push_back(AtExit("Idle", 1.f));
  Animator& animator = Attach(controller);

  runtime.Step(0.125f);
  EXPECT_EQ(StateName(animator), "Idle");
  animator.SetTrigger("Throw");
  // A trigger can be read like a bool: true while it waits, false once a transition has taken it.
  EXPECT_TRUE(animator.GetBool("Throw"));
  runtime.Step(0.125f);
  EXPECT_EQ(StateName(animator), "Throw");
  EXPECT_FALSE(animator.GetBool("Throw")) << "the transition consumed it";

  // Set during Throw, where nothing uses it: it waits, and fires again once Idle is back.
  animator.SetTrigger("Throw");
  for (int i = 0; i < 4; ++i) runtime.Step(0.125f);  // Throw's 0.5 s end: exit to Idle
  EXPECT_EQ(StateName(animator), "Idle");
  EXPECT_TRUE(animator.GetBool("Throw"));
  // Leaving Throw and answering the waiting trigger take two steps, so Idle is seen for one frame
  // in between.
  runtime.Step(0.125f);
  EXPECT_EQ(StateName(animator), "Throw");
  EXPECT_FALSE(animator.GetBool("Throw"));

  // A reset trigger fires nothing.
  for (int i = 0; i < 4; ++i) runtime.Step(0.125f);
  animator.SetTrigger("Throw");
  // Takes the trigger back before a step could act on it, so Idle has nothing to react to.
  animator.ResetTrigger("Throw");
  runtime.Step(0.125f);
  EXPECT_EQ(StateName(animator), "Idle");
}

TEST_F(AnimatorTest, ExitTimeFiresOnTheFrameItIsPassedAndBelowOneOncePerCycle) {
  auto once = Clip(0.5f, false);
  auto loop = Clip(1.f, true);
  controller.parameters = {Param("Stop", AnimatorControllerParameterType::Bool)};
  controller.states.push_back(State("Once", once.get()));
  controller.states.push_back(State("Loop", loop.get()));
  controller.states.push_back(State("End", nullptr));
  controller.states[0].transitions.push_back(AtExit("Loop", 1.f));
  // Needs both the condition and the passing of the mark at half a cycle; a true condition after
  // the mark is not enough.
  AnimatorStateTransition stop = AtExit("End", 0.5f);
  stop.conditions.push_back(Condition(AnimatorConditionMode::If, "Stop"));
  controller.states[1].transitions.push_back(stop);
  Animator& animator = Attach(controller);

  // Three steps reach 0.375 s, short of the clip's end; the fourth lands exactly on 0.5 s.
  for (int i = 0; i < 3; ++i) runtime.Step(0.125f);
  EXPECT_EQ(StateName(animator), "Once");
  runtime.Step(0.125f);  // 0.5 s: the end of the clip
  EXPECT_EQ(StateName(animator), "Loop");

  // Loop at 0.625 after five frames: past the 0.5 mark, so Stop waits for the next cycle's mark.
  for (int i = 0; i < 5; ++i) runtime.Step(0.125f);
  animator.SetBool("Stop", true);
  // Eleven steps of 0.125 since Loop began give 1.375. The next mark is at 1.5, one step further,
  // although Stop has been true since 0.625.
  for (int i = 0; i < 6; ++i) runtime.Step(0.125f);
  EXPECT_EQ(StateName(animator), "Loop");
  EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.375f, 1e-6f);
  runtime.Step(0.125f);  // 1.5
  EXPECT_EQ(StateName(animator), "End");
}

TEST_F(AnimatorTest, CrossFadeBlendsBonesAndReleasedChannelsReturnToRest) {
  GameObject& leg = runtime.CreateGameObject("Leg.L");
  leg.transform().SetParent(&object.transform(), false);
  // Set before the animator is attached, so a height of 0.5 and no rotation are the rest pose that
  // released channels return to.
  leg.transform().SetLocalPosition({0.f, 0.5f, 0.f});
  auto swing = Clip(1.f, true);
  // Constant curves make the sampled pose independent of clip time, so changes seen later come
  // from the fade alone.
  swing->curves.push_back(Channel("Leg.L", AnimatedProperty::LocalEulerAnglesX, AnimationCurve::Constant(0.f, 1.f, 40.f)));
  swing->curves.push_back(Channel("Leg.L", AnimatedProperty::LocalPositionY, AnimationCurve::Constant(0.f, 1.f, 1.f)));
  auto still = Clip(1.f, true);
  controller.parameters = {Param("Go", AnimatorControllerParameterType::Trigger)};
  controller.states.push_back(State("Swing", swing.get()));
  controller.states.push_back(State("Still", still.get()));
  AnimatorStateTransition fade = OnTrigger("Still", "Go");
  fade.duration = 0.5f;
  controller.states[0].transitions.push_back(fade);
  Animator& animator = Attach(controller);

  runtime.Step(0.25f);
  EXPECT_NEAR(leg.transform().LocalEulerAngles().x, 40.f, 1e-3f);
  EXPECT_NEAR(leg.transform().LocalPosition().y, 1.f, 1e-5f);

  animator.SetTrigger("Go");
  runtime.Step(0.25f);  // the fade starts
  EXPECT_TRUE(animator.IsInTransition(0));
  // After 0.25 s of the 0.5 s fade the weight is one half: the angle lies between 40 and 0 at 20,
  // the height between 1 and 0.5 at 0.75.
  runtime.Step(0.25f);  // halfway through a fade to a clip that leaves the leg alone: halfway to rest
  EXPECT_NEAR(leg.transform().LocalEulerAngles().x, 20.f, 1e-2f);
  EXPECT_NEAR(leg.transform().LocalPosition().y, 0.75f, 1e-5f);
  runtime.Step(0.25f);
  EXPECT_FALSE(animator.IsInTransition(0));
  EXPECT_EQ(StateName(animator), "Still");
  EXPECT_NEAR(leg.transform().LocalPosition().y, 0.5f, 1e-5f);
  EXPECT_NEAR(math::Angle(leg.transform().LocalRotation(), math::Identity), 0.f, 1e-2f);

  // Code may now pose the leg: the animator no longer writes it.
  leg.transform().SetLocalPosition({0.f, 3.f, 0.f});
  // The step gives the animator a chance to overwrite the pose; the height set by hand has to
  // survive it.
  runtime.Step(0.25f);
  EXPECT_FLOAT_EQ(leg.transform().LocalPosition().y, 3.f);
}

TEST_F(AnimatorTest, OnAnimatorMoveTakesTheRootMotionInsteadOfTheAnimator) {
  auto walk = Clip(1.f, true);
  // Two units forward per cycle. The delta must carry on across the loop point, where the curve
  // falls from 2 back to 0, or a wrap would undo the distance covered.
  walk->rootMotion.positionZ = AnimationCurve::Linear(0.f, 0.f, 1.f, 2.f);
  controller.states.push_back(State("Walk", walk.get()));
  object.transform().SetRotation(math::Euler(0.f, 90.f, 0.f));  // forward is +x
  auto& taker = object.AddComponent<RootMotionTaker>();
  Animator& animator = Attach(controller);
  // Switched on deliberately: the handler must take precedence, even though the animator is
  // allowed to move the object.
  animator.SetApplyRootMotion(true);

  for (int i = 0; i < 6; ++i) runtime.Step(0.25f);  // one and a half cycles
  EXPECT_EQ(taker.calls, 6);
  // 1.5 cycles at 2 units each make 3, turned from the clip's z onto world x by the 90 degree yaw.
  EXPECT_NEAR(taker.total.x, 3.f, 1e-4f);
  EXPECT_NEAR(taker.total.z, 0.f, 1e-4f);
  EXPECT_NEAR(glm::length(object.transform().Position()), 0.f, 1e-6f) << "the handler did not move it";

  // Without a handler the animator applies it itself, and only with applyRootMotion.
  object.transform().SetPosition(Vector3(0.f));
  taker.SetEnabled(false);
  // A disabled handler no longer counts, so the animator moves the object itself: a quarter cycle
  // of 2 units is 0.5.
  runtime.Step(0.25f);
  EXPECT_NEAR(object.transform().Position().x, 0.5f, 1e-4f);
  animator.SetApplyRootMotion(false);
  runtime.Step(0.25f);
  // The position stays where the previous step left it, since this frame's motion is reported but
  // not applied.
  EXPECT_NEAR(object.transform().Position().x, 0.5f, 1e-4f);
  EXPECT_NEAR(animator.DeltaPosition().x, 0.5f, 1e-4f) << "the motion is still reported";
}

TEST_F(AnimatorTest, ParametersByNameAndIdAndUnknownNamesWarnOnceAndChangeNothing) {
  controller.parameters = {Param("IsAiming", AnimatorControllerParameterType::Bool),
                           Param("Cycle Offset", AnimatorControllerParameterType::Float, 0.25f),
                           Param("Ammo", AnimatorControllerParameterType::Int, 0.f, 3)};
  controller.states.push_back(State("Idle", nullptr));
  Animator& animator = Attach(controller);

  EXPECT_FLOAT_EQ(animator.GetFloat("Cycle Offset"), 0.25f) << "defaults";
  EXPECT_EQ(animator.GetInteger("Ammo"), 3);
  // The hash of a name serves as its id, so writing by one and reading by the other reach the same
  // parameter.
  animator.SetBool(Animator::StringToHash("IsAiming"), true);
  EXPECT_TRUE(animator.GetBool("IsAiming"));
  animator.SetFloat("Cycle Offset", 0.5f);
  EXPECT_FLOAT_EQ(animator.GetFloat(Animator::StringToHash("Cycle Offset")), 0.5f);
  EXPECT_NE(Animator::StringToHash("IsAiming"), Animator::StringToHash("IsMoving"));

  // Set twice to show that repeated use of an unknown name leaves one warning in the log.
  animator.SetBool("IsMoving", true);
  animator.SetBool("IsMoving", true);
  // IsAiming must keep its true value: a setter of the wrong type is refused, not converted.
  animator.SetFloat("IsAiming", 1.f);  // wrong type
  EXPECT_FALSE(animator.GetBool("IsMoving"));
  EXPECT_TRUE(animator.GetBool("IsAiming"));
  int warnings = 0;
  for (const LogLine& line : runtime.log().Lines())
    if (line.level == LogLevel::Warning && line.text.find("\"IsMoving\" does not exist") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(runtime.log().Contains("\"IsAiming\" is not a float"));
}

TEST_F(AnimatorTest, PlayJumpsToAStateAndStateInfoReportsIt) {
  auto run = Clip(0.5f, true);
  controller.states.push_back(State("Idle", nullptr));
  controller.states.push_back(State("Run", run.get()));
  Animator& animator = Attach(controller);
  runtime.Step(0.25f);

  // The last argument is a fraction of the clip: 0.5 of a 0.5 s clip starts at 0.25 s. State info
  // shows the jump at once, before the next step.
  animator.Play("Run", 0, 0.5f);
  AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Run"));
  // The name is accepted bare or with its layer in front, while the short hash covers the bare
  // name.
  EXPECT_TRUE(info.IsName("Base Layer.Run"));
  EXPECT_FALSE(info.IsName("Idle"));
  EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Run"));
  EXPECT_FLOAT_EQ(info.length, 0.5f);
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
  EXPECT_TRUE(info.loop);
  // 0.125 s is a quarter of the 0.5 s clip, taking the normalized time from 0.5 to 0.75.
  runtime.Step(0.5f / 4.f);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);

  animator.Play("Run");  // already playing: keeps its time
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
  // An unknown state leaves playback as it was and is reported in the log.
  animator.Play("Nowhere");
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Run"));
  EXPECT_TRUE(runtime.log().Contains("no state \"Nowhere\""));
}

TEST_F(AnimatorTest, ACycleOffsetParameterShiftsWhereTheClipIsSampled) {
  GameObject& head = runtime.CreateGameObject("Head");
  head.transform().SetParent(&object.transform(), false);
  auto nod = Clip(1.f, true);
  // The scale grows from 1 to 3 over the clip, so it shows where sampling took place: at 0.75 it
  // is 1 + 0.75 * 2 = 2.5.
  nod->curves.push_back(Channel("Head", AnimatedProperty::LocalScaleY, AnimationCurve::Linear(0.f, 1.f, 1.f, 3.f)));
  controller.parameters = {Param("Cycle Offset", AnimatorControllerParameterType::Float)};
  controller.states.push_back(State("Idle", nod.get()));
  controller.states[0].cycleOffsetParameter = "Cycle Offset";
  Animator& animator = Attach(controller);

  animator.SetFloat("Cycle Offset", 0.5f);
  runtime.Step(0.25f);
  EXPECT_NEAR(head.transform().LocalScale().y, 2.5f, 1e-5f);  // sampled at 0.75
  // The offset moves only the sampling point; the reported time is what has actually been played.
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST_F(AnimatorTest, ControllerProblemsAreReported) {
  controller.parameters = {Param("Speed", AnimatorControllerParameterType::Float)};
  controller.states.push_back(State("Idle", nullptr));
  // One transition with two problems, an unknown destination and an unknown parameter, reported in
  // that order.
  controller.states[0].transitions.push_back(OnTrigger("Gone", "Missing"));
  // Has neither condition nor exit time, so nothing could ever decide when to take it.
  AnimatorStateTransition never;
  never.destination = "Idle";
  controller.anyStateTransitions.push_back(never);
  // An If condition tests a bool or trigger, and Speed is a float.
  AnimatorStateTransition wrongType = OnTrigger("Idle", "Speed");
  controller.anyStateTransitions.push_back(wrongType);
  const std::vector<std::string> problems = controller.Validate();
  // Problems of the state's own transitions come first, then those of the any-state list. The
  // count has to hold before the entries are read by index.
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_NE(problems[0].find("no state \"Gone\""), std::string::npos);
  EXPECT_NE(problems[1].find("no parameter \"Missing\""), std::string::npos);
  EXPECT_NE(problems[2].find("needs a condition or an exit time"), std::string::npos);
  EXPECT_NE(problems[3].find("does not fit"), std::string::npos);

  // Attaching such a controller is enough to get the problems into the log; no step is run.
  Attach(controller);
  EXPECT_TRUE(runtime.log().Contains("no state \"Gone\""));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
