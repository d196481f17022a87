// The per-frame passes visit only components whose class overrides the hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/object/GameObject.h"
#include "../object/Scripted.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using test::Journal;
using test::Scripted;

// The baseline: it is reflected and overrides nothing, so it must join no list.
class Inert : public Component {
  GRENADIER_OBJECT(Inert, Component)
};
GRENADIER_REFLECT(Inert) {}

class OnlyLate : public Component {
  GRENADIER_OBJECT(OnlyLate, Component)
 public:
  // Overridden in public, where the registry can see it, so the class joins this one list and no
  // other.
  void LateUpdate() override {}
};
GRENADIER_REFLECT(OnlyLate) {}

class Ticker : public Component {
  GRENADIER_OBJECT(Ticker, Component)
 public:
  void FixedUpdate() override {}
  void Update() override {}
};
GRENADIER_REFLECT(Ticker) {}

// Inherits the overrides of its reflected base without declaring any.
class QuietTicker : public Ticker {
  // Naming Ticker as the base is what links this class to the overrides it inherits.
  GRENADIER_OBJECT(QuietTicker, Ticker)
};
GRENADIER_REFLECT(QuietTicker) {}

// Overrides privately: the registry cannot see it, so it must assume the override.
class Secretive : public Component {
  // There is no public label before Update. The assumption is made hook by hook: the table expects
  // this class in the Update list only.
  GRENADIER_OBJECT(Secretive, Component)
  void Update() override {}
};
GRENADIER_REFLECT(Secretive) {}

// Not reflected: the engine sees only its base's type, so it must assume every hook.
class Unreflected : public Inert {
 public:
  // Only Update is overridden, yet the table expects all three lists, since without its own
  // reflection the class looks like Inert.
  void Update() override {}
};

TEST(FrameHookListTest, AComponentJoinsOnlyTheListsOfTheHooksItsClassOverrides) {
  struct Case {
    const char* name;
    void (*add)(GameObject&);
    // Whether each list should grow by one; as a bool it adds 0 or 1 to the size measured before.
    bool fixed, update, late;
  };
  const Case cases[] = {
      {"no hooks", [](GameObject& o) { o.AddComponent<Inert>(); }, false, false, false},
      {"LateUpdate only", [](GameObject& o) { o.AddComponent<OnlyLate>(); }, false, false, true},
      {"FixedUpdate and Update", [](GameObject& o) { o.AddComponent<Ticker>(); }, true, true, false},
      {"inherited from a reflected base", [](GameObject& o) { o.AddComponent<QuietTicker>(); }, true, true, false},
      {"private override", [](GameObject& o) { o.AddComponent<Secretive>(); }, false, true, false},
      {"unreflected subclass", [](GameObject& o) { o.AddComponent(std::make_unique<Unreflected>()); }, true, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    GameObject& o = runtime.CreateGameObject("A");
    // Sizes are taken before the component is added, so the checks depend only on the change and
    // not on what the lists already hold.
    const size_t fixed = runtime.FrameListSize(FrameHook::FixedUpdate);
    const size_t update = runtime.FrameListSize(FrameHook::Update);
    const size_t late = runtime.FrameListSize(FrameHook::LateUpdate);
    c.add(o);
    EXPECT_EQ(runtime.FrameListSize(FrameHook::FixedUpdate), fixed + c.fixed);
    EXPECT_EQ(runtime.FrameListSize(FrameHook::Update), update + c.update);
    EXPECT_EQ(runtime.FrameListSize(FrameHook::LateUpdate), late + c.late);
    runtime.Destroy(o);
    // Destroy only queues the object; the end of this frame frees it and takes its component off
    // the list.
    runtime.Step();
    EXPECT_EQ(runtime.FrameListSize(FrameHook::Update), update);
  }
}

TEST(FrameHookListTest, AComponentAddedDuringAPassJoinsFromTheNextPass) {
  struct Case {
    const char* pass;
    std::vector<std::string> journal;  // the newcomer's hooks over the frame it is added in and two more
  };
  const std::vector<std::string> steady{"New.FixedUpdate", "New.FixedUpdate", "New.Update", "New.LateUpdate"};
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Start falls after a frame's fixed steps and before Update, and no frame hook runs ahead of
  // Start. A newcomer from FixedUpdate therefore starts in the same frame and has two steady
  // frames left of the three. One from Update or LateUpdate starts in the second frame, missing
  // its fixed steps, and has one steady frame left.
  const Case cases[] = {
      {"FixedUpdate", join({"New.Awake", "New.OnEnable", "New.Start", "New.Update", "New.LateUpdate"},
                           join(steady, steady))},
      {"Update", join({"New.Awake", "New.OnEnable", "New.Start", "New.Update", "New.LateUpdate"}, steady)},
      {"LateUpdate", join({"New.Awake", "New.OnEnable", "New.Start", "New.Update", "New.LateUpdate"}, steady)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    RuntimeOptions options;
    options.frameDelta = 0.04f;  // two fixed steps a frame
    Runtime runtime(options);
    Scripted& spawner = runtime.CreateGameObject("Spawner").AddComponent<Scripted>();
    // Gets the spawner's own start out of the way, so that the journal cleared next holds the
    // newcomer's entries alone.
    runtime.Step();
    Journal().clear();
    bool spawned = false;
    Scripted::Script spawn = [&spawned](Scripted& self) {
      // The hook runs again in later steps and frames, and without this flag each run would add
      // another newcomer.
      if (spawned) return;
      spawned = true;
      Scripted& added = self.gameObject().AddComponent<Scripted>();
      added.tag = "New";
      added.logFrames = true;
    };
    const std::string pass = c.pass;
    (pass == "FixedUpdate" ? spawner.onFixedUpdate : pass == "Update" ? spawner.onUpdate : spawner.onLateUpdate) =
        spawn;
    runtime.StepFrames(3);
    // Awake and OnEnable come at once, the tag a moment later.
    std::vector<std::string> seen = Journal();
    // Stops the test before the two writes below could go past the end of a short journal.
    ASSERT_GE(seen.size(), 2u);
    seen[0] = "New.Awake";
    seen[1] = "New.OnEnable";
    EXPECT_EQ(seen, c.journal);
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
