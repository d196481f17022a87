/*
 * Ties the playback logic to a game object. The lifecycle methods join and leave the
 * AnimationSystem, which calls Advance once per frame; Advance steps the state machine, fires the
 * clip events passed, starts or continues a fade, writes the bones and then offers the root
 * motion. Parameter access, Play and Advance call Initialise first, so they do not depend on Awake
 * having run. Events and OnAnimatorMove run game code in the middle of a step, so receivers are
 * collected as Refs before the first one is called. Problems are logged through Warn, once per key
 * and animator.
 */
#include "platform/animation/Animator.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/GuardedCall.h"
#include "platform/runtime/Runtime.h"

namespace engine {

// Only the four settings are registered. The state machine, the pose, enabledBefore_ and the
// deltas are runtime state and stay out.
GRENADIER_REFLECT(Animator) {
  type.Field("controller", &Animator::controller_)
      .Field("speed", &Animator::speed_)
      .Field("applyRootMotion", &Animator::applyRootMotion_)
      .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable_);
}

namespace {
using ParamType = AnimatorControllerParameterType;

// The kinds of parameter access: which parameter types fit, and what a mismatch is called.
struct FlagAccess {
  // Triggers share the bool's storage, so bool access accepts both types: GetBool on a trigger
  // tells whether it is still set. The reverse does not hold, and SetTrigger on a Bool warns and
  // changes nothing.
  static bool Fits(ParamType t) { return t == ParamType::Bool || t == ParamType::Trigger; }
  static constexpr const char* kName = "bool";
};
struct TriggerAccess {
  static bool Fits(ParamType t) { return t == ParamType::Trigger; }
  static constexpr const char* kName = "trigger";
};
struct FloatAccess {
  static bool Fits(ParamType t) { return t == ParamType::Float; }
  static constexpr const char* kName = "float";
};
struct IntAccess {
  static bool Fits(ParamType t) { return t == ParamType::Int; }
  static constexpr const char* kName = "int";
};
}  // namespace

// ---------------------------------------------------------------- lifecycle

void Animator::Awake() { Initialise(); }

// The first enable never resets, so a state chosen with Play before it survives. Later ones
// restart the machine unless keepAnimatorStateOnDisable_ is set.
void Animator::OnEnable() {
  if (enabledBefore_ && !keepAnimatorStateOnDisable_) machine_.Reset();
  enabledBefore_ = true;
  runtime().animation().Register(*this);
}

void Animator::OnDisable() { runtime().animation().Unregister(*this); }

void Animator::SetController(AnimatorController* controller) {
  controller_ = controller;
  Initialise();
}

// Cheap to call repeatedly as far as validation goes: the controller is checked only when Build
// returns true. A null controller still reaches Build, so the machine learns of it, but there is
// nothing to validate.
void Animator::Initialise() {
  const AnimatorController* controller = controller_.Get();
  if (!machine_.Build(controller) || !controller) return;
  for (const std::string& problem : controller->Validate())
    Warn("controller:" + problem,
         fmt::format("AnimatorController \"{}\" on \"{}\": {}", controller->Path(), gameObject().Name(), problem));
}

// Both Forget calls come before Initialise so that it starts from nothing. warned_ is kept, so a
// rebind does not repeat warnings already logged.
void Animator::Rebind() {
  pose_.Forget();
  machine_.Forget();
  Initialise();
}

// insert reports true only for a new key, which limits each key to one log line. Callers prefix
// the key with its kind ("play:", "bone:"), so a state and a bone of the same name do not silence
// each other.
void Animator::Warn(const std::string& key, const std::string& message) {
  if (warned_.insert(key).second) runtime().log().LogWarning(message);
}

// ---------------------------------------------------------------- parameters

template <class Kind>
Animator::Parameter* Animator::Find(AnimatorParameterKey key, const char* operation) {
  Initialise();
  Parameter* p = nullptr;
  if (key.ByName()) {
    const std::string name(key.Name());
    p = machine_.FindParameter(name);
    if (!p)
      Warn("parameter:" + name, fmt::format("Animator on \"{}\": {}: parameter \"{}\" does not exist",
                                            gameObject().Name(), operation, name));
  } else {
    p = machine_.FindParameter(key.Hash());
    if (!p)
      Warn(fmt::format("parameter:#{}", key.Hash()),
           fmt::format("Animator on \"{}\": {}: parameter 'Hash {}' does not exist", gameObject().Name(), operation,
                       key.Hash()));
  }
  // Returns null both for an unknown parameter and for one of the wrong type. Setters then do
  // nothing, and getters fall back to false or 0.
  if (!p || Kind::Fits(p->type)) return p;
  // The key includes the wanted type, so reading a Bool as a float and later as an int warns once
  // for each.
  Warn("type:" + p->name + Kind::kName,
       fmt::format("Animator on \"{}\": parameter \"{}\" is not a {}", gameObject().Name(), p->name, Kind::kName));
  return nullptr;
}

void Animator::SetBool(AnimatorParameterKey key, bool value) {
  if (Parameter* p = Find<FlagAccess>(key, "SetBool")) p->b = value;
}
void Animator::SetFloat(AnimatorParameterKey key, float value) {
  if (Parameter* p = Find<FloatAccess>(key, "SetFloat")) p->f = value;
}
void Animator::SetInteger(AnimatorParameterKey key, int value) {
  if (Parameter* p = Find<IntAccess>(key, "SetInteger")) p->i = value;
}
void Animator::SetTrigger(AnimatorParameterKey key) {
  if (Parameter* p = Find<TriggerAccess>(key, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(AnimatorParameterKey key) {
  if (Parameter* p = Find<TriggerAccess>(key, "ResetTrigger")) p->b = false;
}
bool Animator::GetBool(AnimatorParameterKey key) {
  const Parameter* p = Find<FlagAccess>(key, "GetBool");
  return p && p->b;
}
float Animator::GetFloat(AnimatorParameterKey key) {
  const Parameter* p = Find<FloatAccess>(key, "GetFloat");
  return p ? p->f : 0.f;
}
int Animator::GetInteger(AnimatorParameterKey key) {
  const Parameter* p = Find<IntAccess>(key, "GetInteger");
  return p ? p->i : 0;
}

// ---------------------------------------------------------------- states

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  // Any layer up to 0, including -1, means the single layer; higher ones give an empty info.
  return layer > 0 ? AnimatorStateInfo{} : machine_.CurrentInfo();
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  return layer > 0 ? AnimatorStateInfo{} : machine_.NextInfo();
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  Initialise();
  // A layer above 0 is treated like an unknown state: it warns and leaves playback as it was.
  const int state = layer <= 0 ? machine_.FindState(stateName) : -1;
  if (state < 0) {
    Warn("play:" + stateName,
         fmt::format("Animator on \"{}\": Play: no state \"{}\" in layer {}", gameObject().Name(), stateName, layer));
    return;
  }
  machine_.Play(state, normalizedTime);
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
  Initialise();
  const int state = machine_.FindState(stateNameHash);
  // Goes on by name, so the layer check and its warning stay in the other overload.
  if (state >= 0) return Play(machine_.Controller()->states[state].name, layer, normalizedTime);
  Warn(fmt::format("play:#{}", stateNameHash),
       fmt::format("Animator on \"{}\": Play: no state with hash {}", gameObject().Name(), stateNameHash));
}

// ---------------------------------------------------------------- evaluation

void Animator::Advance(float dt) {
  Initialise();
  // Cleared before the early return; otherwise an animator that has stopped playing would keep
  // reporting the last step's root motion.
  deltaPosition_ = Vector3(0.f);
  deltaRotation_ = math::Identity;
  if (!machine_.IsPlaying()) return;

  // A speed of 2 turns a dt of 0.02 into a step of 0.04, and a negative speed makes the step
  // negative.
  const float step = dt * speed_;
  Vector3 travel(0.f), travelNext(0.f);
  float yaw = 0.f, yawNext = 0.f;
  const AnimatorStateMachine::Step stepped = machine_.AdvanceCurrent(step, travel, yaw);
  FireEvents(stepped);
  // Asked only after the current state's events have run, because a receiver may have called Play.
  if (machine_.IsFading()) {
    FireEvents(machine_.AdvanceNext(step, travelNext, yawNext));
    // The absolute value lets a fade progress under negative speed too.
    machine_.AddFadeTime(std::abs(step));
    // Read after the fade time is added, so the motion blends with the weight the pose will use.
    // With a weight of 0.25, travels of 1 and 3 give 1.5.
    const float w = machine_.FadeWeight();
    travel = math::Lerp(travel, travelNext, w);
    yaw = math::Lerp(yaw, yawNext, w);
  } else {
    // Transitions are tried only outside a fade, so a running fade is not interrupted by another
    // one from here.
    machine_.TakeTransition(stepped);
  }

  WritePose();
  // Must follow WritePose: the pose has to see the fade once at full weight to hand the source
  // state's channels back.
  machine_.EndFadeIfDone();
  // travel is in the object's own space. It is turned into world space with the rotation from
  // before MoveRoot, which may change that rotation.
  deltaPosition_ = transform().Rotation() * travel;
  deltaRotation_ = math::AngleAxis(yaw, math::Up);
  MoveRoot();
}

void Animator::FireEvents(const AnimatorStateMachine::Step& step) {
  if (!step.clip) return;
  std::vector<AnimatorStateMachine::PassedEvent> passed = std::move(passedScratch_);
  AnimatorStateMachine::EventsPassed(*step.clip, step.clipFrom, step.clipTo, step.fresh, passed);
  for (const AnimatorStateMachine::PassedEvent& event : passed)
    SendEvent(*step.clip, step.clip->events[event.index].functionName);
  passedScratch_ = std::move(passed);
}

// Calls the operation on every component of this object that has it. The list is complete before
// the first call because a receiver may add or remove components, which would disturb a loop over
// Components().
void Animator::SendEvent(const AnimationClip& clip, const std::string& function) {
  std::vector<Ref<Component>> receivers = std::move(receiversScratch_);
  receivers.clear();
  for (const auto& c : gameObject().Components())
    if (c->Type().FindOperation(function)) receivers.emplace_back(c.get());
  if (receivers.empty())
    Warn("event:" + function,
         fmt::format("Animator on \"{}\": the event \"{}\" of clip \"{}\" has no receiver",
                     gameObject().Name(), function, clip.Path()));
  for (const Ref<Component>& ref : receivers)
    if (Component* receiver = ref.Get())
      GuardedCall(*receiver, function, [&] { (*receiver->Type().FindOperation(function))(*receiver); });
  receivers.clear();
  receiversScratch_ = std::move(receivers);
}

// A missing bone is reported again at every write; Warn reduces that to one line per path.
void Animator::WritePose() {
  missingBones_.clear();
  pose_.Write(transform(), machine_, missingBones_);
  for (const std::string& path : missingBones_)
    Warn("bone:" + path, fmt::format("Animator on \"{}\": no bone at \"{}\"", gameObject().Name(), path));
}

// Runs last in a step because handlers read the deltas just computed.
void Animator::MoveRoot() {
  // A component whose class overrides OnAnimatorMove takes the root motion over.
  std::vector<Ref<Component>> handlers;
  for (const auto& c : gameObject().Components())
    if (c.get() != this && c->Enabled() && c->UsesFrameHook(FrameHook::AnimatorMove)) handlers.emplace_back(c.get());
  for (const Ref<Component>& ref : handlers)
    if (Component* c = ref.Get()) GuardedCall(*c, "OnAnimatorMove", [c] { c->OnAnimatorMove(); });
  // A single handler is enough to switch the built-in motion off, even with applyRootMotion_ on;
  // it can call ApplyBuiltinRootMotion itself.
  if (handlers.empty() && applyRootMotion_) ApplyBuiltinRootMotion();
}

void Animator::ApplyBuiltinRootMotion() {
  Transform& t = transform();
  if (deltaPosition_ != Vector3(0.f)) t.SetPosition(t.Position() + deltaPosition_);
  // Multiplying from the left turns the object in world space, matching the world-space delta.
  // Zero motion leaves the transform untouched.
  if (deltaRotation_ != math::Identity) t.SetRotation(deltaRotation_ * t.Rotation());
}

}  // namespace engine
