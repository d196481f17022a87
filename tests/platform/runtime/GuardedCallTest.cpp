// Every way game code is called reports a failure in the same words and lets the frame go on; and
// destruction that keeps queueing more stops at its per-frame cap, says so, and finishes later.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/object/Scripted.h"
#include "platform/object/EventList.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/GuardedCall.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/runtime/Teardown.h"
#include "platform/tween/TweenSystem.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using test::Journal;
using test::Scripted;

class Thrower : public Component {
  GRENADIER_OBJECT(Thrower, Component)

 public:
  void Boom() { throw std::runtime_error("boom"); }
  void Seven() { throw 7; }
};
GRENADIER_REFLECT(Thrower) { type.Operation("Boom", &Thrower::Boom).Operation("Seven", &Thrower::Seven); }

std::vector<std::string> GuardedErrors(Runtime& runtime) {
  std::vector<std::string> errors;
  for (const LogLine& line : runtime.log().Lines())
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  return errors;
}

TEST(GuardedCallTest, EveryKindOfCallReportsItsFailureInOneLineAndTheFrameGoesOn) {
  struct Case {
    const char* name;
    void (*arrange)(Runtime&, GameObject&);
    const char* expected;
    size_t times;  // in two frames
  };
  auto boom = [](Scripted&) { throw std::runtime_error("boom"); };
  static const Scripted::Script kBoom = boom;
  const Case cases[] = {
      {"Awake", [](Runtime&, GameObject& o) {
         o.SetActive(false);  // wakes at its activation, with the script in place
         o.AddComponent<Scripted>().onAwake = kBoom;
         o.SetActive(true);
       },
       "Scripted.Awake on \"Victim\" failed: boom", 1},
      {"Start", [](Runtime&, GameObject& o) { o.AddComponent<Scripted>().onStart = kBoom; },
       "Scripted.Start on \"Victim\" failed: boom", 1},
      {"Update", [](Runtime&, GameObject& o) { o.AddComponent<Scripted>().onUpdate = kBoom; },
       "Scripted.Update on \"Victim\" failed: boom", 2},
      {"FixedUpdate", [](Runtime&, GameObject& o) { o.AddComponent<Scripted>().onFixedUpdate = kBoom; },
       "Scripted.FixedUpdate on \"Victim\" failed: boom", 1},
      {"LateUpdate", [](Runtime&, GameObject& o) { o.AddComponent<Scripted>().onLateUpdate = kBoom; },
       "Scripted.LateUpdate on \"Victim\" failed: boom", 2},
      {"OnDisable", [](Runtime&, GameObject& o) {
         o.AddComponent<Scripted>().onDisable = kBoom;
         o.SetActive(false);
       },
       "Scripted.OnDisable on \"Victim\" failed: boom", 1},
      {"OnDestroy", [](Runtime& r, GameObject& o) {
         o.AddComponent<Scripted>().onDestroy = kBoom;
         r.Destroy(o);
       },
       "Scripted.OnDestroy on \"Victim\" failed: boom", 1},
      {"timed call", [](Runtime&, GameObject& o) { o.AddComponent<Thrower>().Invoke("Boom", 0.f); },
       "Thrower.Boom on \"Victim\" failed: boom", 1},
      {"not a std::exception", [](Runtime&, GameObject& o) { o.AddComponent<Thrower>().Invoke("Seven", 0.f); },
       "Thrower.Seven on \"Victim\" failed: unknown exception", 1},
      {"tween step", [](Runtime& r, GameObject& o) {
         r.tweens().To(o, [] { return 0.f; }, [](float) { throw std::runtime_error("boom"); }, 1.f, 1.f);
       },
       "a tween's step (the tween is stopped) failed: boom", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    GameObject& victim = runtime.CreateGameObject("Victim");
    c.arrange(runtime, victim);
    // A bystander updated after the victim still runs in the same frame.
    Scripted& bystander = runtime.CreateGameObject("Bystander").AddComponent<Scripted>();
    bystander.logFrames = true;
    Journal().clear();
    runtime.StepFrames(2);
    EXPECT_EQ(GuardedErrors(runtime), std::vector<std::string>(c.times, c.expected));
    EXPECT_EQ(test::JournalCount("Bystander.Update"), 2);
  }
}

TEST(GuardedCallTest, ANamedEventListActionSaysWhichEventRaisedIt) {
  Runtime runtime;
  Thrower& thrower = runtime.CreateGameObject("Bell Tower").AddComponent<Thrower>();
  EventList list;
  list.SetName("onClick");
  list.AddAction(thrower, "Boom");
  list.Invoke();
  EXPECT_EQ(GuardedErrors(runtime),
            std::vector<std::string>{"Thrower.Boom raised by event \"onClick\" on \"Bell Tower\" failed: boom"});
}

TEST(GuardedCallTest, TheReportReachesTheComponentOnlyThroughItsRef) {
  // A call whose component is gone by the time it fails names it as destroyed; one with no component
  // names only the call. The name of the call is built only when there is a failure to report.
  Runtime runtime;
  GameObject& doomed = runtime.CreateGameObject("Doomed");
  Thrower& thrower = doomed.AddComponent<Thrower>();
  int described = 0;
  const auto describe = [&described] {
    ++described;
    return std::string("Work");
  };
  EXPECT_TRUE(GuardedCall(thrower, describe, [] {}));
  EXPECT_EQ(described, 0);
  EXPECT_FALSE(GuardedCall(thrower, describe, [&] {
    runtime.Destroy(doomed);
    runtime.Step();  // the end of the frame frees it, under the call
    throw std::runtime_error("late");
  }));
  EXPECT_FALSE(GuardedCall(nullptr, "a listener", [] { throw std::runtime_error("deaf"); }));
  EXPECT_EQ(described, 1);
  EXPECT_EQ(GuardedErrors(runtime), (std::vector<std::string>{"Thrower.Work on a destroyed object failed: late",
                                                              "a listener failed: deaf"}));
}

TEST(GuardedCallTest, DestructionThatKeepsQueueingStopsAtTheCapAndFinishesNextFrame) {
  // Each OnDestroy destroys a fresh object at once, twenty links long: one frame takes as many rounds
  // as the cap allows, logs the overrun, and the next frame finishes the chain.
  Runtime runtime;
  constexpr int kLinks = 20;
  int destroyed = 0;
  Scripted::Script chain = [&](Scripted&) {
    if (++destroyed >= kLinks) return;
    GameObject& next = runtime.CreateGameObject("Link");
    next.AddComponent<Scripted>().onDestroy = chain;
    runtime.Destroy(next);
  };
  GameObject& first = runtime.CreateGameObject("Link");
  first.AddComponent<Scripted>().onDestroy = chain;
  runtime.Destroy(first);
  runtime.Step();
  EXPECT_EQ(destroyed, Teardown::kDestroyRoundsPerFrame);
  EXPECT_TRUE(runtime.log().Contains("after 16 rounds"));
  runtime.Step();
  EXPECT_EQ(destroyed, kLinks);
  EXPECT_EQ(runtime.scenes().GetActiveScene().RootCount(), 0u);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
