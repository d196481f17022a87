/*
 * Checks routines, which are coroutines started on a component, and calls delayed by name. Timed's
 * routines append to marks as they pass each wait, so a test starts one, steps the fixture's
 * Runtime by frames or seconds and compares the marks. The later tests cover lifetime: lists that
 * grow during a check, and captures that must live as long as their routine and no longer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

class Timed : public Component {
  GRENADIER_OBJECT(Timed, Component)
 public:
  std::vector<std::string> marks;
  int rings = 0;

  Routine Scaled(float seconds) {
    // Written before the first wait, so it tells whether the routine was started at all.
    marks.push_back("begin");
    co_await WaitForSeconds(seconds);
    marks.push_back("scaled");
  }
  Routine Realtime(float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    marks.push_back("realtime");
  }
  Routine Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      // The frame number in the mark shows in which frame each turn of the loop ran.
      marks.push_back("tick" + std::to_string(runtime().time().frameCount));
      co_await NextFrame();
    }
  }
  Routine Restart() {
    co_await WaitForSeconds(0.f);
    StopAllRoutines();  // as a page's In does: the running routine must not continue
    // Started after the stop, so the stop does not cover it; its "begin" is written before "after
    // stop" because a routine runs at once to its first wait.
    StartRoutine(Scaled(0.1f));
    marks.push_back("after stop");
    co_await NextFrame();
    marks.push_back("never");
  }
  void Ring() { ++rings; }
};
// Invoke looks methods up by registered name, so Ring can be called this way only because of this
// entry.
GRENADIER_REFLECT(Timed) { type.Operation("Ring", &Timed::Ring); }

class SchedulerTest : public ::testing::Test {
 protected:
  Timed& Make() { return runtime.CreateGameObject("T").AddComponent<Timed>(); }
  Runtime runtime;
};

TEST_F(SchedulerTest, RoutineRunsAtOnceToItsFirstWaitAndResumesAfterGameTime) {
  Timed& t = Make();
  t.StartRoutine(t.Scaled(0.5f));
  EXPECT_EQ(t.marks, (std::vector<std::string>{"begin"}));
  // Stays short of the 0.5 wait; the next 0.06 brings the total to 0.51 and passes it.
  runtime.StepSeconds(0.45f);
  EXPECT_EQ(t.marks.size(), 1u);
  runtime.StepSeconds(0.06f);
  EXPECT_EQ(t.marks, (std::vector<std::string>{"begin", "scaled"}));
}

TEST_F(SchedulerTest, ZeroWaitLastsUntilTheNextFrame) {
  Timed& t = Make();
  t.StartRoutine(t.Scaled(0.f));
  EXPECT_EQ(t.marks.size(), 1u);
  runtime.Step();
  EXPECT_EQ(t.marks.size(), 2u);
}

TEST_F(SchedulerTest, ScaledWaitsPauseWithTimeScaleRealtimeWaitsDoNot) {
  Timed& t = Make();
  t.StartRoutine(t.Scaled(0.2f));
  t.StartRoutine(t.Realtime(0.2f));
  runtime.time().SetTimeScale(0.f);
  // A full second passes in real time but none in game time, so only the realtime wait of 0.2
  // ends.
  runtime.StepSeconds(1.f);
  EXPECT_EQ(t.marks, (std::vector<std::string>{"begin", "realtime"}));
  runtime.time().SetTimeScale(1.f);
  runtime.StepSeconds(0.25f);
  EXPECT_EQ(t.marks.back(), "scaled");
}

TEST_F(SchedulerTest, NextFrameResumesOncePerFrame) {
  Timed& t = Make();
  t.StartRoutine(t.Ticks(3));
  // tick0 is written at the start, before any step. Two steps add tick1 and tick2, and the third
  // lets the loop end.
  runtime.StepFrames(3);
  EXPECT_EQ(t.marks, (std::vector<std::string>{"tick0", "tick1", "tick2"}));
}

TEST_F(SchedulerTest, DeactivationDestructionAndStopEndRoutinesForGood) {
  Timed& a = Make();
  a.StartRoutine(a.Scaled(0.1f));
  a.gameObject().SetActive(false);
  // Activating the object again must not revive the routine that deactivation ended.
  a.gameObject().SetActive(true);
  runtime.StepSeconds(0.5f);
  EXPECT_EQ(a.marks, (std::vector<std::string>{"begin"}));

  Timed& b = Make();
  b.StartRoutine(b.Scaled(0.1f));
  runtime.Destroy(b.gameObject());
  runtime.StepSeconds(0.5f);  // nothing may touch the freed component

  Timed& c = Make();
  RoutineId id = c.StartRoutine(c.Scaled(0.1f));
  c.StopRoutine(id);
  runtime.StepSeconds(0.5f);
  EXPECT_EQ(c.marks, (std::vector<std::string>{"begin"}));
}

TEST_F(SchedulerTest, RoutineOnInactiveObjectDoesNotStart) {
  Timed& t = Make();
  t.gameObject().SetActive(false);
  // An id of 0 means nothing was started. Calling Scaled only builds the routine, and its body
  // waits for StartRoutine, so not even "begin" is written.
  EXPECT_EQ(t.StartRoutine(t.Scaled(0.f)), 0u);
  EXPECT_TRUE(t.marks.empty());
  EXPECT_TRUE(runtime.log().Contains("inactive"));
}

TEST_F(SchedulerTest, RoutineThatStopsItsOwnerRoutinesEndsAndItsSuccessorRuns) {
  Timed& t = Make();
  t.StartRoutine(t.Restart());
  runtime.Step();
  // A stop aimed at the running routine takes effect at its next wait, so the rest of this step runs.
  EXPECT_EQ(t.marks, (std::vector<std::string>{"begin", "after stop"}));
  runtime.StepSeconds(0.2f);
  EXPECT_EQ(t.marks.back(), "scaled");
}

TEST_F(SchedulerTest, InvokeCallsAfterDelayAndCancelPreventsIt) {
  Timed& t = Make();
  t.Invoke("Ring", 0.3f);
  EXPECT_TRUE(t.IsInvoking("Ring"));
  runtime.StepSeconds(0.25f);
  EXPECT_EQ(t.rings, 0);
  // 0.25 + 0.1 = 0.35 passes the delay of 0.3, and the call happens once.
  runtime.StepSeconds(0.1f);
  EXPECT_EQ(t.rings, 1);
  EXPECT_FALSE(t.IsInvoking("Ring"));

  t.Invoke("Ring", 0.1f);
  t.CancelInvoke("Ring");
  runtime.StepSeconds(0.5f);
  EXPECT_EQ(t.rings, 1);

  t.Invoke("Missing", 0.1f);
  EXPECT_TRUE(runtime.log().Contains("no operation \"Missing\""));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

TEST_F(SchedulerTest, AConditionThatStartsRoutinesDoesNotPullTheListFromUnderItself) {
  Timed& t = Make();
  int checks = 0;
  // This lambda captures nothing and takes references as parameters, so the routine depends only
  // on t and checks, which outlive it.
  t.StartRoutine([](Timed& self, int& count) -> Routine {
    co_await WaitUntil([&self, &count] {
      // Enough new routines to make any list grow and move.
      for (int i = 0; i < 64; ++i) self.StartRoutine(self.Ticks(1));
      return ++count == 3;
    });
    self.marks.push_back("released");
  }(t, checks));
  // One frame more than needed: checks stays at 3 because a condition that has come true is not
  // asked again.
  runtime.StepFrames(4);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(std::count(t.marks.begin(), t.marks.end(), "released"), 1);
}

TEST_F(SchedulerTest, ARoutineGivenAsALambdaOwnsItsCaptures) {
  Timed& t = Make();
  std::vector<std::string> heard;
  {
    std::string word = "kept";
    // A coroutine refers to its lambda's captures without holding them, and this closure is a
    // temporary. StartRoutine must therefore keep the closure for as long as the routine can
    // resume.
    t.StartRoutine([word, &heard, padding = std::vector<int>(64, 7)]() -> Routine {
      co_await NextFrame();
      heard.push_back(word + std::to_string(padding.size()));
      co_await WaitForSeconds(0.05f);
      heard.push_back(word);
    });
  }  // the closure object the caller built is gone; the routine's copy is not
  runtime.StepFrames(10);
  EXPECT_EQ(heard, (std::vector<std::string>{"kept64", "kept"}));
}

TEST_F(SchedulerTest, AStoppedLambdaRoutineFreesItsCaptures) {
  Timed& t = Make();
  auto token = std::make_shared<int>(1);
  const RoutineId id = t.StartRoutine([token]() -> Routine { co_await WaitForSeconds(10.f); });
  // One count is the test's own and one the routine's; no further copy is left behind by the
  // start.
  EXPECT_EQ(token.use_count(), 2);
  t.StopRoutine(id);
  // No step comes between: a routine stopped while it waits releases its captures at once.
  EXPECT_EQ(token.use_count(), 1);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
