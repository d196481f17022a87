// Every tween member through the points where the members depart from one another: one table of the
// members with what each is expected to do, and one test per point.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/object/GameObject.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/runtime/Runtime.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tween/TweenActive.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenAudioPitch.h"
#include "tween/TweenAudioVolume.h"
#include "tween/TweenColor.h"
#include "tween/TweenIntensity.h"
#include "tween/TweenMPB.h"
#include "tween/TweenOutlineWidth.h"
#include "tween/TweenPPVWeight.h"
#include "tween/TweenParticleEmission.h"
#include "tween/TweenPosition.h"
#include "tween/TweenRotation.h"
#include "tween/TweenScale.h"
#include "tween/TweenSize.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using engine::Runtime;

// A member driven through one interface. Settings a member lacks are ignored.
struct Driver {
  // Drivers are owned and deleted through std::unique_ptr<Driver>, so the base needs a virtual
  // destructor.
  virtual ~Driver() = default;
  virtual bool State() const = 0;
  virtual void SetState(bool value) = 0;
  virtual void In() = 0;
  virtual void Out() = 0;
  virtual void ForceIn() = 0;
  virtual void ForceOut() = 0;
  virtual void ForceSetState(bool value) = 0;
  // The member's property as its target shows it, reduced to one number (the in value is 1, out 0).
  virtual float Probe() const = 0;
  // From here down are the optional settings. DriverOf compiles each to an empty body when its
  // member has no such field, so a test must pick its rows by the table instead of expecting an
  // error.
  virtual void SetStartState(bool value) = 0;
  virtual void SetActiveWhenIn(bool value) = 0;
  virtual void SetDelays(float in, float out) = 0;
  virtual void SetIgnoreTimeScale(bool value) = 0;
  virtual void SetExternalTimeIn(std::function<float()> f) = 0;
  virtual void SetTriggerOut(bool value) = 0;
  virtual void SetDeactivateWhenOut(bool value) = 0;
  virtual void SetPublicIgnoreStartState(bool value) = 0;
  // Returned by reference, so a listener added here lands in the member's own list.
  virtual engine::EventList& OnIn() = 0;
  virtual engine::EventList& OnOut() = 0;
};

// Makes a value of the member's type from one number, so that 1 and 0 can serve as the in and out
// values of floats, vectors and colours alike. Probes then need to read just one component back.
template <class V>
V Splat(float f) {
  if constexpr (std::is_same_v<V, float>) return f;
  else return V(f);
}

// Adapts one concrete member to Driver. Its `if constexpr (requires ...)` checks are resolved per
// type T, so a field that T lacks drops the statement instead of breaking the build. Fields used
// without such a check, such as timeIn and onInComplete, must exist on each member in the table.
template <class T>
struct DriverOf final : Driver {
  // Brings the members to common settings, since their own defaults differ: in value 1, out value
  // 0, linear easing, half a second each way. The tests' frame counts and expected probe values
  // rest on these numbers.
  DriverOf(T& tween, std::function<float()> probe) : t(tween), probe_(std::move(probe)) {
    if constexpr (requires { t.valueIn; }) {
      using V = std::decay_t<decltype(t.valueIn)>;
      t.valueIn = Splat<V>(1.f);
      t.valueOut = Splat<V>(0.f);
    }
    // Linear easing makes the halfway value exactly predictable: half of the time gives 0.5.
    if constexpr (requires { t.easeIn; }) t.easeIn = t.easeOut = engine::Ease::Linear;
    // Must match the property name that the TweenMPB probe reads in Members().
    if constexpr (requires { t.valueName; }) t.valueName = "_Glow";
    // At 60 steps a second, 0.5 s is 30 frames, the unit behind the StepFrames calls below.
    t.timeIn = t.timeOut = 0.5f;
  }
  bool State() const override { return t.State(); }
  void SetState(bool value) override { t.SetState(value); }
  void In() override { t.In(); }
  void Out() override { t.Out(); }
  void ForceIn() override { t.ForceIn(); }
  void ForceOut() override { t.ForceOut(); }
  void ForceSetState(bool value) override { t.ForceSetState(value); }
  float Probe() const override { return probe_(); }
  void SetStartState(bool value) override {
    if constexpr (requires { t.startState; }) t.startState = value;
  }
  void SetActiveWhenIn(bool value) override {
    if constexpr (requires { t.activeWhenIn; }) t.activeWhenIn = value;
  }
  void SetDelays(float in, float out) override {
    // Only delayIn is tested for; a member that has it is taken to have delayOut as well, or the
    // build fails.
    if constexpr (requires { t.delayIn; }) {
      t.delayIn = in;
      t.delayOut = out;
    }
  }
  void SetIgnoreTimeScale(bool value) override {
    if constexpr (requires { t.ignoreTimeScale; }) t.ignoreTimeScale = value;
  }
  void SetExternalTimeIn(std::function<float()> f) override {
    if constexpr (requires { t.externalTimeIn; }) t.externalTimeIn = std::move(f);
  }
  void SetTriggerOut(bool value) override {
    if constexpr (requires { t.triggerOutWhenInComplete; }) t.triggerOutWhenInComplete = value;
  }
  void SetDeactivateWhenOut(bool value) override {
    if constexpr (requires { t.disactiveWhenOut; }) t.disactiveWhenOut = value;
  }
  void SetPublicIgnoreStartState(bool value) override {
    // The assignment inside `requires` is not executed. It asks whether the field can be written
    // from here, so a member that keeps it private or const gets an empty setter.
    if constexpr (requires { t.ignoreStartState = true; }) t.ignoreStartState = value;
  }
  engine::EventList& OnIn() override { return t.onInComplete; }
  engine::EventList& OnOut() override { return t.onOutComplete; }

  // A reference to a component that its GameObject owns. Once the object is destroyed, neither the
  // member nor the probe may be used through this driver.
  T& t;
  std::function<float()> probe_;
};

// When activeWhenIn turns an inactive object on: not tested (None), on a write to in (InOnly), or
// on writes in both directions (Every).
enum class Activation { None, InOnly, Every };
// What becomes of a state written before the first activation. AtFirstActivation overwrites it
// with the start state; KeptIfStateWritten leaves it; AtCreation has applied the start state
// earlier, inside AddComponent, so the write comes later and stands. ActiveFlag rows are left out
// of that test and of the forced state writes in the completion tests.
enum class StartRule { AtFirstActivation, KeptIfStateWritten, AtCreation, ActiveFlag };
// Each name lists the steps at the end of an in transition in the order they happen. Names without
// "State" belong to members that leave the state alone at that point.
enum class InOrder { StateEventChain, EventChain, StateChainEvent, StateEvent, EventOnly, StateEventShow };
// The same for the end of an out transition. A listener finds the object already inactive for
// DismissThenEvent and HideThenEvent, and still active for the others. EventThenDismissKeepState
// and EventOnly do not write the state.
enum class OutOrder { DismissThenEvent, EventThenDismiss, EventThenDismissKeepState, OutlineSteps, EventOnly, HideThenEvent };

// One row of the table. The defaults hold the commoner answers, so Members() mostly sets where a
// member departs from them; a changed default silently changes each row that relies on it.
struct Member {
  std::string name;
  // Adds the target component and the member to the given object and returns a driver for it. Each
  // call adds new components, so it is meant to run once per object.
  std::function<std::unique_ptr<Driver>(GameObject&)> make;
  // True when writing the state the member is already in does nothing; false when such a write
  // starts the transition again.
  bool guard = true;
  Activation activeWhenIn = Activation::None;
  // True when a state write on an inactive object sets the end value at once, with no transition
  // and no completion event.
  bool inactiveShortcut = false;
  StartRule start = StartRule::AtFirstActivation;
  bool delays = true;
  bool followsTimeScaleFlag = true;  // false: always game time
  // Whether externalTimeIn can replace timeIn.
  bool external = false;
  // Whether triggerOutWhenInComplete starts the out transition as the in transition ends.
  bool chain = false;
  InOrder inOrder = InOrder::StateEvent;
  OutOrder outOrder = OutOrder::EventOnly;
};

// Hides the member's type behind a std::function, so rows of different types fit in one vector. T
// is named by the caller, while Setup and Probe are deduced from the lambdas.
template <class T, class Setup, class Probe>
std::function<std::unique_ptr<Driver>(GameObject&)> Maker(Setup setup, Probe probe) {
  return [setup, probe](GameObject& o) -> std::unique_ptr<Driver> {
    // Setup goes first so that the target component is there when the member is created;
    // TweenScale, for one, already writes its value at that moment.
    setup(o);
    T& t = o.AddComponent<T>();
    // The probe keeps a reference to the object, not a copy, so it reads the target as it is at
    // each call.
    return std::make_unique<DriverOf<T>>(t, [&o, probe] { return probe(o); });
  };
}
// For members whose target is the object or its transform, which need no extra component.
auto None = [](GameObject&) {};

// Builds the table the tests loop over. Each `m.back()` line changes the row pushed last, so a
// row's settings must stay directly below its push_back.
std::vector<Member> Members() {
  using namespace engine;
  std::vector<Member> m;
  // This probe reads the member's own current value, as the row has no separate target component.
  m.push_back({"TweenActive", Maker<TweenActive>(None, [](GameObject& o) { return o.GetComponent<TweenActive>()->CurValue(); })});
  m.back().start = StartRule::ActiveFlag;
  m.back().delays = false;
  m.back().inOrder = InOrder::StateEventShow;
  m.back().outOrder = OutOrder::HideThenEvent;

  m.push_back({"TweenAlpha", Maker<TweenAlpha>([](GameObject& o) { o.AddComponent<CanvasGroup>(); },
                                               [](GameObject& o) { return o.GetComponent<CanvasGroup>()->Alpha(); })});
  m.back().activeWhenIn = Activation::InOnly;
  m.back().chain = true;
  m.back().inOrder = InOrder::StateEventChain;
  m.back().outOrder = OutOrder::DismissThenEvent;

  // With the in value 1 on each axis, y ends at an angle of 1 degree.
  m.push_back({"TweenRotation", Maker<TweenRotation>(None, [](GameObject& o) { return o.transform().LocalEulerAngles().y; })});
  m.back().external = true;
  m.back().inOrder = InOrder::EventOnly;
  m.back().outOrder = OutOrder::EventOnly;

  m.push_back({"TweenScale", Maker<TweenScale>(None, [](GameObject& o) { return o.transform().LocalScale().x; })});
  m.back().activeWhenIn = Activation::InOnly;
  m.back().start = StartRule::AtCreation;
  m.back().chain = true;
  m.back().inOrder = InOrder::EventChain;
  m.back().outOrder = OutOrder::EventThenDismissKeepState;

  m.push_back({"TweenPosition", Maker<TweenPosition>(None, [](GameObject& o) { return o.transform().LocalPosition().x; })});
  // No guard and a jump while inactive: this pair of settings is shared with TweenColor alone.
  m.back().guard = false;
  m.back().activeWhenIn = Activation::Every;
  m.back().inactiveShortcut = true;
  m.back().chain = true;
  m.back().inOrder = InOrder::StateEventChain;
  m.back().outOrder = OutOrder::EventThenDismiss;

  m.push_back({"TweenSize", Maker<TweenSize>([](GameObject& o) { o.AddComponent<RectTransform>(); },
                                             [](GameObject& o) { return o.GetComponent<RectTransform>()->SizeDelta().x; })});
  m.back().activeWhenIn = Activation::Every;
  m.back().start = StartRule::KeptIfStateWritten;
  m.back().chain = true;
  m.back().inOrder = InOrder::StateEventChain;
  m.back().outOrder = OutOrder::EventThenDismiss;

  m.push_back({"TweenColor", Maker<TweenColor>([](GameObject& o) { o.AddComponent<Image>(); },
                                               [](GameObject& o) { return o.GetComponent<Image>()->GetColor().r; })});
  m.back().guard = false;
  m.back().activeWhenIn = Activation::Every;
  m.back().inactiveShortcut = true;
  m.back().inOrder = InOrder::StateEvent;
  m.back().outOrder = OutOrder::DismissThenEvent;

  m.push_back({"TweenMPB", Maker<TweenMPB>([](GameObject& o) { o.AddComponent<MeshRenderer>(); },
                                           [](GameObject& o) {
                                             // The renderer hands its properties out by filling a
                                             // block, so the probe needs a local one to read from.
                                             MaterialPropertyBlock block;
                                             o.GetComponent<MeshRenderer>()->GetPropertyBlock(block);
                                             return block.GetFloat("_Glow");
                                           })});
  m.back().activeWhenIn = Activation::Every;
  m.back().start = StartRule::KeptIfStateWritten;
  m.back().external = true;
  m.back().chain = true;
  m.back().inOrder = InOrder::StateEventChain;
  m.back().outOrder = OutOrder::EventThenDismiss;

  m.push_back({"TweenIntensity", Maker<TweenIntensity>([](GameObject& o) { o.AddComponent<Light>(); },
                                                       [](GameObject& o) { return o.GetComponent<Light>()->Intensity(); })});
  m.back().activeWhenIn = Activation::Every;
  m.back().chain = true;
  m.back().inOrder = InOrder::StateEventChain;
  m.back().outOrder = OutOrder::DismissThenEvent;

  m.push_back({"TweenParticleEmission",
               Maker<TweenParticleEmission>([](GameObject& o) { o.AddComponent<ParticleSystem>(); },
                                            [](GameObject& o) { return o.GetComponent<ParticleSystem>()->RateOverTimeMultiplier(); })});
  m.back().activeWhenIn = Activation::InOnly;
  m.back().chain = true;
  m.back().inOrder = InOrder::StateEventChain;
  m.back().outOrder = OutOrder::DismissThenEvent;

  m.push_back({"TweenOutlineWidth", Maker<TweenOutlineWidth>([](GameObject& o) { o.AddComponent<Outline>(); },
                                                             [](GameObject& o) { return o.GetComponent<Outline>()->OutlineWidth(); })});
  m.back().start = StartRule::KeptIfStateWritten;
  // With the time scale at 0 this member's transition stands still in TimeBase, even before the
  // flag is cleared.
  m.back().followsTimeScaleFlag = false;
  m.back().external = true;
  m.back().chain = true;
  m.back().inOrder = InOrder::StateChainEvent;
  m.back().outOrder = OutOrder::OutlineSteps;

  m.push_back({"TweenPPVWeight", Maker<TweenPPVWeight>([](GameObject& o) { o.AddComponent<PostProcessVolume>(); },
                                                       [](GameObject& o) { return o.GetComponent<PostProcessVolume>()->Weight(); })});
  m.push_back({"TweenAudioVolume", Maker<TweenAudioVolume>([](GameObject& o) { o.AddComponent<AudioSource>(); },
                                                           [](GameObject& o) { return o.GetComponent<AudioSource>()->Volume(); })});
  m.push_back({"TweenAudioPitch", Maker<TweenAudioPitch>([](GameObject& o) { o.AddComponent<AudioSource>(); },
                                                         [](GameObject& o) { return o.GetComponent<AudioSource>()->Pitch(); })});
  // The last three rows share one set of rules. They are found by position, here indexes 11 to 13,
  // so a row pushed between them and this loop would take the settings meant for TweenPPVWeight.
  for (size_t i = m.size() - 3; i < m.size(); ++i) {
    m[i].activeWhenIn = Activation::Every;
    m[i].start = StartRule::KeptIfStateWritten;
    m[i].external = true;
    m[i].inOrder = InOrder::StateEvent;
    m[i].outOrder = OutOrder::EventThenDismiss;
  }
  return m;
}

// One member on its own object, with its completions counted.
struct Subject {
  // The counters are attached before the first step, so a completion raised during the first
  // activation would be counted too. The listeners reach them through `this`, so a Subject is
  // built in place and not moved.
  Subject(Runtime& runtime, const Member& member) : object(runtime.CreateGameObject(member.name)) {
    driver = member.make(object);
    driver->OnIn().AddListener([this] { ++ins; });
    driver->OnOut().AddListener([this] { ++outs; });
  }
  GameObject& object;
  std::unique_ptr<Driver> driver;
  int ins = 0;
  int outs = 0;
};

class TweenMembersTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so tests do not share a runtime; the rows inside
  // one test do.
  Runtime runtime;
  const std::vector<Member> members = Members();
};

// The number is written out so that a row lost from the table fails here, instead of the loops
// quietly testing less. Adding a row means raising it.
TEST_F(TweenMembersTest, TheTableCoversEveryMember) { EXPECT_EQ(members.size(), 14u); }  // TweenMaterial has no transition

TEST_F(TweenMembersTest, EqualityGuardOnStateWrite) {
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    Subject s(runtime, m);
    s.driver->SetStartState(true);
    runtime.Step();
    // Sets the state without raising a completion; otherwise guarded members would count 1 below
    // instead of 0.
    s.driver->ForceSetState(true);
    s.driver->SetState(true);
    // Twice the 0.5 s transition, so one restarted by the write has finished and been counted.
    runtime.StepSeconds(1.f);
    EXPECT_EQ(s.ins, m.guard ? 0 : 1);
    EXPECT_TRUE(s.driver->State());
  }
}

// Makes three writes on an inactive object: a change to in, a repeat of in, and a change to out.
// Activation is checked right after each write, before any step, because it belongs to the write
// and not to the running transition.
TEST_F(TweenMembersTest, ActiveWhenInActivatesOnTheTransitionsItApplies) {
  for (const Member& m : members) {
    if (m.activeWhenIn == Activation::None) continue;
    SCOPED_TRACE(m.name);
    Subject s(runtime, m);
    s.driver->SetActiveWhenIn(true);
    runtime.Step();
    s.driver->ForceSetState(false);
    s.object.SetActive(false);
    s.driver->SetState(true);
    EXPECT_TRUE(s.object.ActiveSelf());
    // Lets the in transition finish, so that the next write meets a member at rest.
    runtime.StepSeconds(1.f);

    s.object.SetActive(false);
    s.driver->SetState(true);  // the state it is in: only members without the guard act
    EXPECT_EQ(s.object.ActiveSelf(), !m.guard);
    runtime.StepSeconds(1.f);

    s.object.SetActive(false);
    s.driver->SetState(false);
    // InOnly members stay inactive on the way out, while Every members wake the object to show the
    // transition.
    EXPECT_EQ(s.object.ActiveSelf(), m.activeWhenIn == Activation::Every);
  }
}

TEST_F(TweenMembersTest, InactiveObjectsJumpOnlyForTheMembersWithTheShortcut) {
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    Subject s(runtime, m);
    runtime.Step();
    s.driver->ForceSetState(false);
    s.object.SetActive(false);
    // The count covers the whole runtime, so the check compares it with its value just before the
    // write instead of with zero.
    const size_t before = runtime.tweens().ActiveCount();
    s.driver->SetState(true);
    EXPECT_TRUE(s.driver->State());
    if (m.inactiveShortcut) {
      // An exact comparison holds because the jump writes the in value itself, with no
      // interpolation.
      EXPECT_EQ(s.driver->Probe(), 1.f);
      EXPECT_EQ(runtime.tweens().ActiveCount(), before);
    }
    runtime.StepSeconds(1.f);
    EXPECT_EQ(s.ins, m.inactiveShortcut ? 0 : 1);  // otherwise the transition runs while inactive
  }
}

TEST_F(TweenMembersTest, StartStateAndAStateWrittenBeforeTheFirstActivation) {
  for (const Member& m : members) {
    if (m.start == StartRule::ActiveFlag) continue;
    SCOPED_TRACE(m.name);
    Subject s(runtime, m);
    s.driver->SetStartState(false);
    if (m.start == StartRule::AtCreation) {
      // Applied when created (startState was still its default false there): the start scale shows at once.
      EXPECT_EQ(s.driver->Probe(), 0.f);
    }
    // Comes before the first Step, so the start state has yet to be applied, except for
    // AtCreation.
    s.driver->SetState(true);
    runtime.Step();
    // With AtFirstActivation, Step puts the logical state back to out while the transition from
    // the write keeps running. State() is then false although the value goes on to 1.
    const bool kept = m.start != StartRule::AtFirstActivation;
    EXPECT_EQ(s.driver->State(), kept);
    runtime.StepSeconds(1.f);
    EXPECT_EQ(s.driver->Probe(), 1.f);  // either way the transition started by the write runs to its end
    EXPECT_EQ(s.ins, 1);
  }
}

TEST_F(TweenMembersTest, PublicIgnoreStartStateKeepsTheStartStateFromEverApplying) {
  for (const Member& m : members) {
    // Chosen by name because the table has no column for this field. On a member without a
    // writable ignoreStartState the setter would do nothing and the start state would apply as
    // usual.
    if (m.name != "TweenColor" && m.name != "TweenPosition") continue;
    SCOPED_TRACE(m.name);
    Subject s(runtime, m);
    s.driver->SetStartState(true);
    s.driver->SetPublicIgnoreStartState(true);
    // Compared with itself later instead of with a fixed number: the target's own initial value is
    // what has to survive the first activation.
    const float before = s.driver->Probe();
    runtime.Step();
    EXPECT_FALSE(s.driver->State());
    EXPECT_EQ(s.driver->Probe(), before);
  }
}

TEST_F(TweenMembersTest, StartDelaysHoldTheOutValue) {
  for (const Member& m : members) {
    if (!m.delays) continue;
    SCOPED_TRACE(m.name);
    Subject s(runtime, m);
    runtime.Step();
    // Set after the first step and before In(), which is the transition they are meant to hold
    // back.
    s.driver->SetDelays(0.25f, 0.25f);
    s.driver->ForceSetState(false);
    s.driver->In();
    // A delay of 0.25 s is 15 frames, so frame 14 is the last one surely inside it.
    runtime.StepFrames(14);
    EXPECT_EQ(s.driver->Probe(), 0.f);
    runtime.StepFrames(16);  // 0.25 s of delay, then 0.25 s of the 0.5 s transition
    EXPECT_NEAR(s.driver->Probe(), 0.5f, 1e-3);
    EXPECT_EQ(s.ins, 0);
    // 14 + 16 + 15 = 45 frames, or 0.75 s: the delay of 0.25 s plus the full 0.5 s.
    runtime.StepFrames(15);
    EXPECT_EQ(s.ins, 1);
    EXPECT_NEAR(s.driver->Probe(), 1.f, 1e-5);
  }
}

TEST_F(TweenMembersTest, TimeBase) {
  // Game time now stands still and only unscaled time moves on, so a transition completes here
  // only if it ignores the time scale.
  runtime.time().SetTimeScale(0.f);
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    Subject s(runtime, m);
    runtime.Step();
    s.driver->ForceSetState(false);
    // The flag has not been touched yet, so this half also checks that members that have it ignore
    // the time scale by default.
    s.driver->In();
    runtime.StepSeconds(1.f);
    EXPECT_EQ(s.ins, m.followsTimeScaleFlag ? 1 : 0);

    s.driver->SetIgnoreTimeScale(false);
    // Puts the member at in whether or not the first half completed, so Out() has a change to
    // make.
    s.driver->ForceSetState(true);
    s.driver->Out();
    runtime.StepSeconds(1.f);
    EXPECT_EQ(s.outs, 0);
  }
}

TEST_F(TweenMembersTest, ExternalDurationReplacesTimeInAndIsAskedOnce) {
  for (const Member& m : members) {
    if (!m.external) continue;
    SCOPED_TRACE(m.name);
    Subject s(runtime, m);
    int asked = 0;
    // One second is twice timeIn, which tells the two apart: timeIn would complete at frame 30,
    // the external time completes at frame 60.
    s.driver->SetExternalTimeIn([&] {
      ++asked;
      return 1.f;
    });
    runtime.Step();
    s.driver->ForceSetState(false);
    s.driver->In();
    runtime.StepFrames(59);
    EXPECT_EQ(s.ins, 0);
    runtime.Step();
    EXPECT_EQ(s.ins, 1);
    // The function is called when the transition starts and not on each step; otherwise the count
    // would be near 60.
    EXPECT_EQ(asked, 1);
    s.driver->Out();  // no external time for out: timeOut
    runtime.StepFrames(30);
    EXPECT_EQ(s.outs, 1);
  }
}

// Reads the order of the completion steps from what a listener sees: the state at the moment of
// the event shows which steps have already run.
TEST_F(TweenMembersTest, InCompletionOrder) {
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    {
      Subject s(runtime, m);
      std::vector<bool> stateAtEvent;
      s.driver->OnIn().AddListener([&] { stateAtEvent.push_back(s.driver->State()); });
      runtime.Step();
      // ForceIn runs the transition from any state, so the row does not depend on where the
      // member's start state left it.
      s.driver->ForceIn();
      runtime.StepFrames(2);
      // The logical state set to out under the running transition: members that write the state at
      // completion set it back to in.
      if (m.start != StartRule::ActiveFlag) s.driver->ForceSetState(false);
      runtime.StepSeconds(1.f);
      const bool writes = m.inOrder != InOrder::EventChain && m.inOrder != InOrder::EventOnly;
      // Comparing with a one-element vector also fails if the event was raised twice or not at
      // all.
      EXPECT_EQ(stateAtEvent, std::vector<bool>{writes});
    }
    if (m.chain) {
      // A fresh subject, so the listener and counts of the first half do not mix with these.
      Subject s(runtime, m);
      std::vector<bool> stateAtEvent;
      s.driver->SetTriggerOut(true);
      s.driver->OnIn().AddListener([&] { stateAtEvent.push_back(s.driver->State()); });
      runtime.Step();
      s.driver->ForceIn();
      // The in transition ends on frame 30 and the chained out transition has only begun, so outs
      // is still 0; another 30 frames complete it.
      runtime.StepFrames(30);
      // Chained before the event, the listener already sees the transition to out.
      EXPECT_EQ(stateAtEvent, std::vector<bool>{m.inOrder != InOrder::StateChainEvent});
      EXPECT_EQ(s.outs, 0);
      runtime.StepFrames(30);
      EXPECT_EQ(s.outs, 1);
      EXPECT_FALSE(s.driver->State());
    }
  }
}

TEST_F(TweenMembersTest, OutCompletionOrder) {
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    Subject s(runtime, m);
    std::vector<bool> activeAtEvent, stateAtEvent;
    s.driver->SetDeactivateWhenOut(true);
    s.driver->OnOut().AddListener([&] {
      activeAtEvent.push_back(s.object.ActiveSelf());
      stateAtEvent.push_back(s.driver->State());
    });
    // Null for each row but TweenOutlineWidth, which then gets the extra checks on the component's
    // enabled flag.
    engine::Outline* outline = s.object.GetComponent<engine::Outline>();
    bool outlineAtEvent = false;
    if (outline) s.driver->OnOut().AddListener([&] { outlineAtEvent = outline->Enabled(); });
    runtime.Step();
    s.driver->ForceOut();
    runtime.StepFrames(2);
    if (m.start != StartRule::ActiveFlag) s.driver->ForceSetState(true);
    runtime.StepSeconds(1.f);
    // An assertion, since the checks below assume one recorded event. A failure ends the whole
    // test, including the remaining rows.
    ASSERT_EQ(s.outs, 1);
    const bool hidesFirst = m.outOrder == OutOrder::DismissThenEvent || m.outOrder == OutOrder::HideThenEvent;
    EXPECT_EQ(activeAtEvent, std::vector<bool>{!hidesFirst});
    // Only TweenRotation has EventOnly as its out order, so it alone leaves its object active
    // although deactivation was asked for.
    EXPECT_EQ(s.object.ActiveSelf(), m.outOrder == OutOrder::EventOnly);
    const bool writes = m.outOrder != OutOrder::EventThenDismissKeepState && m.outOrder != OutOrder::EventOnly;
    // The state was forced to true under the running transition, so a false seen here must come
    // from the member's own write before the event.
    EXPECT_EQ(stateAtEvent, std::vector<bool>{!writes});
    if (outline) {
      // The outline is still enabled during the event and is switched off after it.
      EXPECT_TRUE(outlineAtEvent);
      EXPECT_FALSE(outline->Enabled());
    }
  }
}

TEST_F(TweenMembersTest, ADestroyedMemberEndsItsTransitionQuietly) {
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    auto s = std::make_unique<Subject>(runtime, m);
    runtime.Step();
    s->driver->ForceOut();
    // Five of 30 frames, so the object is destroyed in the middle of the transition.
    runtime.StepFrames(5);
    runtime.Destroy(s->object);
    runtime.StepSeconds(1.f);
    // From the Destroy call on, only the counter is read; the driver and the object reference are
    // no longer used.
    EXPECT_EQ(s->outs, 0);
    EXPECT_EQ(runtime.tweens().ActiveCount(), 0u);
  }
  // The log gathers messages from all rows, so one check after the loop covers them.
  EXPECT_FALSE(runtime.log().Contains("failed"));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
