// OnEnable and OnDisable strictly alternate per component, beginning with OnEnable, whatever the hooks
// do to the active flags, and a component's last word always matches its state.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "Scripted.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using test::Journal;
using test::Scripted;

// Every component's OnEnable/OnDisable entries alternate from OnEnable, and the last one says what the
// component is now.
void ExpectBalanced(const std::vector<Scripted*>& components) {
  // A tag not seen yet reads as false. That makes a leading OnDisable fail the alternation check,
  // and lets a component that never logged a hook count as disabled at the end.
  std::map<std::string, bool> enabled;
  for (const std::string& entry : Journal()) {
    // Splitting at the last dot keeps a tag that itself contains dots whole: "First.OnEnable"
    // gives "First" and "OnEnable".
    const size_t dot = entry.rfind('.');
    const std::string who = entry.substr(0, dot), hook = entry.substr(dot + 1);
    if (hook != "OnEnable" && hook != "OnDisable") continue;
    const bool on = hook == "OnEnable";
    EXPECT_NE(enabled[who], on) << who << " got " << hook << " twice in a row";
    enabled[who] = on;
  }
  // Reads the components themselves, so they must still be alive, and their tags must be unique or
  // their histories would merge.
  for (Scripted* c : components) EXPECT_EQ(enabled[c->tag], c->IsActiveAndEnabled()) << c->tag << " ends wrong";
}

class ActivationBalanceTest : public ::testing::Test {
 public:  // the case table's functions reach in
  void SetUp() override { Journal().clear(); }
  Scripted& Add(GameObject& o, const std::string& tag) {
    Scripted& s = o.AddComponent<Scripted>();
    s.tag = tag;
    return s;
  }
  Runtime runtime;
};

TEST_F(ActivationBalanceTest, HooksThatFlipActiveFlagsLeaveTheHooksBalanced) {
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so the fixture and the result
    // list come in as arguments.
    void (*run)(ActivationBalanceTest&, std::vector<Scripted*>&);
    std::vector<std::string> journal;
  };
  const Case cases[] = {
      {"Awake deactivates its own object",
       [](ActivationBalanceTest& t, std::vector<Scripted*>& all) {
         GameObject& a = t.runtime.CreateGameObject("A");
         // An active object would wake the component inside AddComponent, before its script is
         // assigned. Starting inactive holds Awake back until the SetActive(true) below.
         a.SetActive(false);
         Scripted& s = t.Add(a, "A");
         s.onAwake = [](Scripted& self) { self.gameObject().SetActive(false); };
         all = {&s};
         a.SetActive(true);
       },
       {"A.Awake"}},
      {"OnDisable re-activates the object",
       [](ActivationBalanceTest& t, std::vector<Scripted*>& all) {
         GameObject& a = t.runtime.CreateGameObject("A");
         a.SetActive(false);
         Scripted& first = t.Add(a, "First");
         Scripted& second = t.Add(a, "Second");
         first.onDisable = [](Scripted& self) {
           // Makes the hook act once; otherwise every later deactivation would be undone too.
           // Re-activation happens before Second's turn, so Second gets no OnDisable and stays
           // enabled.
           self.onDisable = nullptr;
           self.gameObject().SetActive(true);
         };
         all = {&first, &second};
         a.SetActive(true);
         a.SetActive(false);
       },
       {"First.Awake", "First.OnEnable", "Second.Awake", "Second.OnEnable", "First.OnDisable", "First.OnEnable"}},
      {"a parent's OnEnable deactivates its child",
       [](ActivationBalanceTest& t, std::vector<Scripted*>& all) {
         GameObject& parent = t.runtime.CreateGameObject("P");
         GameObject& child = t.runtime.CreateGameObject("C");
         child.transform().SetParent(&parent.transform());
         Scripted& p = t.Add(parent, "P");
         Scripted& c = t.Add(child, "C");
         all = {&p, &c};
         // Both components already woke and were enabled when added, so this resets them and the
         // clear below drops those entries. The child is then switched off before its turn and
         // logs nothing.
         parent.SetActive(false);
         p.onEnable = [&child](Scripted&) { child.SetActive(false); };
         Journal().clear();
         parent.SetActive(true);
       },
       {"P.OnEnable"}},
      {"OnEnable disables its own component",
       [](ActivationBalanceTest& t, std::vector<Scripted*>& all) {
         GameObject& a = t.runtime.CreateGameObject("A");
         a.SetActive(false);
         Scripted& s = t.Add(a, "A");
         // The object stays active and only the component goes off, so its OnDisable must still
         // follow the OnEnable that caused it.
         s.onEnable = [](Scripted& self) { self.SetEnabled(false); };
         all = {&s};
         a.SetActive(true);
       },
       {"A.Awake", "A.OnEnable", "A.OnDisable"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one runtime and one journal, so entries from the previous case have to go.
    Journal().clear();
    std::vector<Scripted*> all;
    c.run(*this, all);
    EXPECT_EQ(Journal(), c.journal);
    ExpectBalanced(all);
    runtime.Step();
  }
}

TEST_F(ActivationBalanceTest, RandomHostileHooksNeverBreakTheAlternation) {
  // A small tree whose hooks flip random active and enabled flags, within a budget so it settles.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Journal().clear();
    std::mt19937 random(seed);
    std::vector<GameObject*> objects;
    std::vector<Scripted*> all;
    GameObject& root = runtime.CreateGameObject("Root");
    objects.push_back(&root);
    for (int i = 0; i < 3; ++i) {
      GameObject& o = runtime.CreateGameObject("O" + std::to_string(i));
      // Picks a parent among the objects made so far, root included, so the tree cannot contain a
      // cycle.
      o.transform().SetParent(&objects[random() % objects.size()]->transform());
      objects.push_back(&o);
    }
    // Keeps the components added below asleep until their scripts are set and both lists are full,
    // since the hooks pick from those lists.
    root.SetActive(false);
    int budget = 60;
    Scripted::Script meddle = [&](Scripted&) {
      // With a budget of 60, calls 1 to 60 each flip one flag and call 61 returns at once, which
      // ends the recursion between hooks.
      if (budget-- <= 0) return;
      if (random() % 2) {
        GameObject& o = *objects[random() % objects.size()];
        o.SetActive(!o.ActiveSelf());
      } else {
        Scripted& s = *all[random() % all.size()];
        s.SetEnabled(!s.Enabled());
      }
    };
    for (size_t i = 0; i < objects.size(); ++i)
      for (int k = 0; k < 2; ++k) {
        // Object 2's second component becomes "S21", a tag unique within the seed.
        Scripted& s = Add(*objects[i], "S" + std::to_string(i) + std::to_string(k));
        s.onAwake = s.onEnable = s.onDisable = meddle;
        all.push_back(&s);
      }
    for (int round = 0; round < 8; ++round) {
      GameObject& o = *objects[random() % objects.size()];
      o.SetActive(!o.ActiveSelf());
      // Tops a spent budget up to 10 so that later rounds still meddle: -3 becomes 10, while 42
      // stays 42.
      budget = std::max(budget, 10);
    }
    ExpectBalanced(all);
    // The hooks capture this iteration's locals by reference, so the tree has to go before they
    // leave scope.
    runtime.Destroy(root);
    runtime.Step();
    // The pointers in the list may dangle by now, so only the order of entries is checked,
    // including those from destruction.
    ExpectBalanced({});
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
