#include "platform/animation/Animator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "platform/animation/AnimationSystem.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(Animator) {
  type.Field("controller", &Animator::controller_)
      .Field("speed", &Animator::speed_)
      .Field("applyRootMotion", &Animator::applyRootMotion_)
      .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable_);
}

namespace {

using ParamType = AnimatorControllerParameterType;

constexpr int kPosition = 1, kRotation = 2, kScale = 4;
constexpr int kMaxPassesPerStep = 1000;  // event passes of a looping clip within one step

bool IsFlag(ParamType t) { return t == ParamType::Bool || t == ParamType::Trigger; }
bool IsTrigger(ParamType t) { return t == ParamType::Trigger; }
bool IsFloat(ParamType t) { return t == ParamType::Float; }
bool IsInt(ParamType t) { return t == ParamType::Int; }

const char* LayerName = "Base Layer.";

}  // namespace

int Animator::StringToHash(const std::string& name) {
  // CRC-32 (IEEE), the same id for a name on every platform.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char ch : name) crc = table[(crc ^ ch) & 0xFFu] ^ (crc >> 8);
  return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

bool AnimatorStateInfo::IsName(const std::string& name) const {
  const int hash = Animator::StringToHash(name);
  return hash == shortNameHash || hash == fullPathHash;
}

// ---------------------------------------------------------------- lifecycle

void Animator::Awake() { Initialise(); }

void Animator::OnEnable() {
  if (enabledBefore_ && !keepAnimatorStateOnDisable_) ResetToDefaults();
  enabledBefore_ = true;
  runtime().animation().Register(*this);
}

void Animator::OnDisable() { runtime().animation().Unregister(*this); }

void Animator::SetController(AnimatorController* controller) {
  controller_ = controller;
  Initialise();
}

void Animator::Initialise() {
  const AnimatorController* controller = controller_.Get();
  if (controller == built_) return;
  built_ = controller;
  parameters_.clear();
  if (controller) {
    for (const AnimatorControllerParameter& p : controller->parameters)
      parameters_.push_back({p.name, StringToHash(p.name), p.type});
    for (const std::string& problem : controller->Validate())
      Warn("controller:" + problem,
           fmt::format("AnimatorController \"{}\" on \"{}\": {}", controller->Path(), gameObject().Name(), problem));
  }
  ResetToDefaults();
}

void Animator::ResetToDefaults() {
  const AnimatorController* controller = built_;
  for (size_t i = 0; i < parameters_.size() && controller; ++i) {
    const AnimatorControllerParameter& p = controller->parameters[i];
    parameters_[i].f = p.defaultFloat;
    parameters_[i].i = p.defaultInt;
    parameters_[i].b = p.type == ParamType::Trigger ? false : p.defaultBool;
  }
  fading_ = false;
  next_ = Playing{};
  current_ = Playing{};
  if (controller) {
    const int state = controller->DefaultStateIndex();
    if (state >= 0) Enter(current_, state, 0.f);
  }
}

void Animator::Rebind() {
  bones_.clear();
  built_ = nullptr;
  Initialise();
}

void Animator::Warn(const std::string& key, const std::string& message) {
  if (warned_.insert(key).second) runtime().log().LogWarning(message);
}

// ---------------------------------------------------------------- parameters

Animator::Parameter* Animator::FindParameter(const std::string& name, const char* operation) {
  Initialise();
  for (Parameter& p : parameters_)
    if (p.name == name) return &p;
  Warn("parameter:" + name,
       fmt::format("Animator on \"{}\": {}: parameter \"{}\" does not exist", gameObject().Name(), operation, name));
  return nullptr;
}

Animator::Parameter* Animator::FindParameter(int id, const char* operation) {
  Initialise();
  for (Parameter& p : parameters_)
    if (p.hash == id) return &p;
  Warn(fmt::format("parameter:#{}", id),
       fmt::format("Animator on \"{}\": {}: parameter 'Hash {}' does not exist", gameObject().Name(), operation, id));
  return nullptr;
}

Animator::Parameter* Animator::Check(Parameter* p, bool (*fits)(ParamType), const char* typeName) {
  if (!p || fits(p->type)) return p;
  Warn("type:" + p->name + typeName, fmt::format("Animator on \"{}\": parameter \"{}\" is not a {}",
                                                  gameObject().Name(), p->name, typeName));
  return nullptr;
}

bool Animator::HasParameter(const std::string& name) const {
  return std::any_of(parameters_.begin(), parameters_.end(), [&](const Parameter& p) { return p.name == name; });
}

void Animator::SetBool(const std::string& name, bool value) {
  if (Parameter* p = Check(FindParameter(name, "SetBool"), IsFlag, "bool")) p->b = value;
}
void Animator::SetBool(int id, bool value) {
  if (Parameter* p = Check(FindParameter(id, "SetBool"), IsFlag, "bool")) p->b = value;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (Parameter* p = Check(FindParameter(name, "SetFloat"), IsFloat, "float")) p->f = value;
}
void Animator::SetFloat(int id, float value) {
  if (Parameter* p = Check(FindParameter(id, "SetFloat"), IsFloat, "float")) p->f = value;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (Parameter* p = Check(FindParameter(name, "SetInteger"), IsInt, "int")) p->i = value;
}
void Animator::SetInteger(int id, int value) {
  if (Parameter* p = Check(FindParameter(id, "SetInteger"), IsInt, "int")) p->i = value;
}
void Animator::SetTrigger(const std::string& name) {
  if (Parameter* p = Check(FindParameter(name, "SetTrigger"), IsTrigger, "trigger")) p->b = true;
}
void Animator::SetTrigger(int id) {
  if (Parameter* p = Check(FindParameter(id, "SetTrigger"), IsTrigger, "trigger")) p->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
  if (Parameter* p = Check(FindParameter(name, "ResetTrigger"), IsTrigger, "trigger")) p->b = false;
}
void Animator::ResetTrigger(int id) {
  if (Parameter* p = Check(FindParameter(id, "ResetTrigger"), IsTrigger, "trigger")) p->b = false;
}
bool Animator::GetBool(const std::string& name) {
  const Parameter* p = Check(FindParameter(name, "GetBool"), IsFlag, "bool");
  return p && p->b;
}
bool Animator::GetBool(int id) {
  const Parameter* p = Check(FindParameter(id, "GetBool"), IsFlag, "bool");
  return p && p->b;
}
float Animator::GetFloat(const std::string& name) {
  const Parameter* p = Check(FindParameter(name, "GetFloat"), IsFloat, "float");
  return p ? p->f : 0.f;
}
float Animator::GetFloat(int id) {
  const Parameter* p = Check(FindParameter(id, "GetFloat"), IsFloat, "float");
  return p ? p->f : 0.f;
}
int Animator::GetInteger(const std::string& name) {
  const Parameter* p = Check(FindParameter(name, "GetInteger"), IsInt, "int");
  return p ? p->i : 0;
}
int Animator::GetInteger(int id) {
  const Parameter* p = Check(FindParameter(id, "GetInteger"), IsInt, "int");
  return p ? p->i : 0;
}

// ---------------------------------------------------------------- states

const AnimatorState* Animator::StateAt(int index) const {
  if (!built_ || index < 0 || index >= static_cast<int>(built_->states.size())) return nullptr;
  return &built_->states[index];
}

float Animator::ClipLength(int state) const {
  const AnimatorState* s = StateAt(state);
  const AnimationClip* clip = s ? s->clip.Get() : nullptr;
  return clip && clip->length > 0.f ? clip->length : 1.f;
}

float Animator::StateSpeed(int state) const {
  const AnimatorState* s = StateAt(state);
  if (!s) return 0.f;
  float speed = s->speed;
  if (!s->speedParameter.empty())
    if (const Parameter* p = QuietParameter(s->speedParameter)) speed *= p->f;
  return speed;
}

float Animator::CycleOffset(int state) const {
  const AnimatorState* s = StateAt(state);
  if (!s) return 0.f;
  if (!s->cycleOffsetParameter.empty())
    if (const Parameter* p = QuietParameter(s->cycleOffsetParameter)) return p->f;
  return s->cycleOffset;
}

const Animator::Parameter* Animator::QuietParameter(const std::string& name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

void Animator::Enter(Playing& playing, int state, float normalizedTime) {
  playing.state = state;
  playing.time = static_cast<double>(normalizedTime) * ClipLength(state);
  playing.fresh = true;
}

AnimatorStateInfo Animator::Info(const Playing& playing) const {
  AnimatorStateInfo info;
  const AnimatorState* s = StateAt(playing.state);
  if (!s) return info;
  info.shortNameHash = StringToHash(s->name);
  info.fullPathHash = StringToHash(LayerName + s->name);
  const float length = ClipLength(playing.state);
  info.length = length;
  info.normalizedTime = static_cast<float>(playing.time / length);
  info.speed = StateSpeed(playing.state);
  info.loop = s->clip && s->clip->loop;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer > 0) return {};
  return Info(current_);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer > 0 || !fading_) return {};
  return Info(next_);
}

bool Animator::IsInTransition(int layer) const { return layer <= 0 && fading_; }

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  Initialise();
  const int state = built_ && layer <= 0 ? built_->FindState(stateName) : -1;
  if (state < 0) {
    Warn("play:" + stateName,
         fmt::format("Animator on \"{}\": Play: no state \"{}\" in layer {}", gameObject().Name(), stateName, layer));
    return;
  }
  const bool restart = normalizedTime >= 0.f || state != current_.state || fading_;
  fading_ = false;
  if (restart) Enter(current_, state, normalizedTime >= 0.f ? normalizedTime : 0.f);
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
  Initialise();
  if (built_)
    for (const AnimatorState& s : built_->states)
      if (StringToHash(s.name) == stateNameHash || StringToHash(LayerName + s.name) == stateNameHash)
        return Play(s.name, layer, normalizedTime);
  Warn(fmt::format("play:#{}", stateNameHash),
       fmt::format("Animator on \"{}\": Play: no state with hash {}", gameObject().Name(), stateNameHash));
}

// ---------------------------------------------------------------- evaluation

void Animator::Advance(float dt) {
  Initialise();
  deltaPosition_ = Vector3(0.f);
  deltaRotation_ = math::Identity;
  if (!built_ || current_.state < 0) return;

  const float step = dt * speed_;
  Vector3 travel(0.f), travelNext(0.f);
  float yaw = 0.f, yawNext = 0.f;
  const StepResult stepped = Step(current_, step, travel, yaw);
  if (fading_) {
    Step(next_, step, travelNext, yawNext);
    fadeElapsed_ += std::abs(step);
    const float w = FadeWeight();
    travel = math::Lerp(travel, travelNext, w);
    yaw = math::Lerp(yaw, yawNext, w);
  } else if (current_.state == stepped.state && !current_.fresh) {
    // Events may have switched the state; then its transitions wait for the next frame.
    int destination = -1;
    if (const AnimatorStateTransition* t = FindTransition(stepped.before, stepped.after, stepped.fresh, destination))
      Take(*t, destination);
  }

  WritePose();
  deltaPosition_ = transform().Rotation() * travel;
  deltaRotation_ = math::AngleAxis(yaw, math::Up);
  MoveRoot();
}

float Animator::FadeWeight() const {
  return fadeDuration_ > 0.f ? std::min(1.f, fadeElapsed_ / fadeDuration_) : 1.f;
}

Animator::StepResult Animator::Step(Playing& playing, float dt, Vector3& travel, float& yaw) {
  StepResult result{playing.state, playing.time, playing.time, playing.fresh};
  const AnimatorState* s = StateAt(playing.state);
  if (!s) return result;
  result.after = result.before + static_cast<double>(dt) * StateSpeed(playing.state);
  // Committed before the events run: a handler may call Play and re-enter a state.
  playing.time = result.after;
  playing.fresh = false;
  const Ref<AnimationClip> clipRef = s->clip;
  const AnimationClip* clip = clipRef.Get();
  if (!clip) return result;
  const double shift = static_cast<double>(CycleOffset(result.state)) * ClipLength(result.state);
  if (!clip->rootMotion.Empty()) {
    travel = clip->RootPositionAt(result.after + shift) - clip->RootPositionAt(result.before + shift);
    yaw = clip->RootYawAt(result.after + shift) - clip->RootYawAt(result.before + shift);
  }
  FireEvents(*clip, result.before + shift, result.after + shift, result.fresh);
  return result;
}

void Animator::FireEvents(const AnimationClip& clip, double from, double to, bool includeFrom) {
  if (clip.events.empty() || (from == to && !includeFrom)) return;
  const bool forward = to >= from;
  const double lo = std::min(from, to), hi = std::max(from, to);
  // Forward playback counts (from, to]; backward [to, from); the state's first step includes its start.
  const bool loInclusive = forward ? includeFrom : true;
  const bool hiInclusive = forward ? true : includeFrom;
  auto inside = [&](double at) { return (at > lo || (loInclusive && at == lo)) && (at < hi || (hiInclusive && at == hi)); };

  struct Hit {
    double at;
    size_t index;
  };
  std::vector<Hit> hits;
  const double length = clip.length;
  for (size_t i = 0; i < clip.events.size(); ++i) {
    const double time = clip.events[i].time;
    if (clip.loop && length > 0.0) {
      double pass = std::floor((lo - time) / length);
      for (int n = 0; n < kMaxPassesPerStep; ++n, pass += 1.0) {
        const double at = time + pass * length;
        if (at > hi) break;
        if (inside(at)) hits.push_back({at, i});
      }
    } else if (time <= length && inside(time)) {
      hits.push_back({time, i});
    }
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [&](const Hit& a, const Hit& b) { return forward ? a.at < b.at : a.at > b.at; });
  for (const Hit& hit : hits) SendEvent(clip, clip.events[hit.index].functionName);
}

void Animator::SendEvent(const AnimationClip& clip, const std::string& function) {
  std::vector<Ref<Component>> receivers;
  for (const auto& c : gameObject().Components())
    if (c->Type().FindOperation(function)) receivers.emplace_back(c.get());
  if (receivers.empty()) {
    Warn("event:" + function, fmt::format("Animator on \"{}\": the event \"{}\" of clip \"{}\" has no receiver",
                                          gameObject().Name(), function, clip.Path()));
    return;
  }
  for (const Ref<Component>& ref : receivers) {
    Component* receiver = ref.Get();
    if (!receiver) continue;
    try {
      (*receiver->Type().FindOperation(function))(*receiver);
    } catch (const std::exception& e) {
      runtime().ReportException(*receiver, function.c_str(), &e);
    } catch (...) {
      runtime().ReportException(*receiver, function.c_str(), nullptr);
    }
  }
}

// ---------------------------------------------------------------- transitions

bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const Parameter* p = QuietParameter(c.parameter);
    if (!p) return false;
    const float value = p->type == ParamType::Int ? static_cast<float>(p->i) : p->f;
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: holds = p->b; break;
      case AnimatorConditionMode::IfNot: holds = !p->b; break;
      case AnimatorConditionMode::Greater: holds = value > c.threshold; break;
      case AnimatorConditionMode::Less: holds = value < c.threshold; break;
      case AnimatorConditionMode::Equals: holds = value == c.threshold; break;
      case AnimatorConditionMode::NotEqual: holds = value != c.threshold; break;
    }
    if (!holds) return false;
  }
  return true;
}

bool Animator::ExitTimePassed(const AnimatorStateTransition& t, double before, double after, bool fresh) const {
  const double length = ClipLength(current_.state);
  const double from = before / length, to = after / length, exit = t.exitTime;
  if (to < from) return false;
  if (exit >= 1.0) return (from < exit || (fresh && from == exit)) && exit <= to;
  // Below one cycle: the first crossing of exit + k at or after `from`.
  double at = exit + std::max(0.0, std::ceil(from - exit));
  if (at < from || (at == from && !fresh)) at += 1.0;
  return at <= to;
}

const AnimatorStateTransition* Animator::FindTransition(double before, double after, bool fresh, int& destination) {
  auto fires = [&](const AnimatorStateTransition& t) {
    if (t.conditions.empty() && !t.hasExitTime) return false;
    if (t.hasExitTime && !ExitTimePassed(t, before, after, fresh)) return false;
    return ConditionsHold(t);
  };
  for (const AnimatorStateTransition& t : built_->anyStateTransitions) {
    const int d = built_->FindState(t.destination);
    if (d < 0 || (d == current_.state && !t.canTransitionToSelf)) continue;
    if (fires(t)) {
      destination = d;
      return &t;
    }
  }
  const AnimatorState* s = StateAt(current_.state);
  for (const AnimatorStateTransition& t : s->transitions) {
    const int d = built_->FindState(t.destination);
    if (d >= 0 && fires(t)) {
      destination = d;
      return &t;
    }
  }
  return nullptr;
}

void Animator::Take(const AnimatorStateTransition& t, int destination) {
  for (const AnimatorCondition& c : t.conditions)
    if (c.mode == AnimatorConditionMode::If)
      for (Parameter& p : parameters_)
        if (p.name == c.parameter && p.type == ParamType::Trigger) p.b = false;
  const float duration = t.hasFixedDuration ? t.duration : t.duration * ClipLength(current_.state);
  if (duration <= 0.f) {
    fading_ = false;
    Enter(current_, destination, t.offset);
    return;
  }
  Enter(next_, destination, t.offset);
  fading_ = true;
  fadeElapsed_ = 0.f;
  fadeDuration_ = duration;
}

// ---------------------------------------------------------------- pose

Animator::Bone* Animator::FindBone(const std::string& path) {
  auto it = bones_.find(path);
  if (it != bones_.end() && it->second.transform) return &it->second;
  Transform* t = path.empty() ? &transform() : transform().Find(path);
  if (!t) {
    Warn("bone:" + path, fmt::format("Animator on \"{}\": no bone at \"{}\"", gameObject().Name(), path));
    return nullptr;
  }
  Bone& bone = bones_[path];
  bone.transform = t;
  bone.restPosition = t->LocalPosition();
  bone.restEuler = t->LocalEulerAngles();
  bone.restScale = t->LocalScale();
  bone.writtenMask = 0;
  return &bone;
}

void Animator::Sample(const Playing& playing, std::vector<BonePose>& out) {
  const AnimatorState* s = StateAt(playing.state);
  const Ref<AnimationClip> clipRef = s ? s->clip : Ref<AnimationClip>();
  const AnimationClip* clip = clipRef.Get();
  if (!clip) return;
  const double time = playing.time + static_cast<double>(CycleOffset(playing.state)) * ClipLength(playing.state);
  const float length = std::max(clip->length, 0.f);
  const float clipTime = length <= 0.f ? 0.f
                         : clip->loop ? static_cast<float>(time - std::floor(time / length) * length)
                                      : static_cast<float>(std::clamp(time, 0.0, static_cast<double>(length)));
  for (const AnimationClipCurve& channel : clip->curves) {
    Bone* bone = FindBone(channel.path);
    if (!bone) continue;
    auto pose = std::find_if(out.begin(), out.end(), [&](const BonePose& p) { return p.bone == bone; });
    if (pose == out.end()) {
      out.push_back({bone, bone->restPosition, bone->restEuler, bone->restScale, 0});
      pose = out.end() - 1;
    }
    const float value = channel.curve.Evaluate(clipTime);
    const int axis = static_cast<int>(channel.property) % 3;
    switch (static_cast<int>(channel.property) / 3) {
      case 0: pose->position[axis] = value; pose->mask |= kPosition; break;
      case 1: pose->euler[axis] = value; pose->mask |= kRotation; break;
      default: pose->scale[axis] = value; pose->mask |= kScale; break;
    }
  }
}

void Animator::WritePose() {
  poseA_.clear();
  poseB_.clear();
  Sample(current_, poseA_);
  float w = 0.f;
  if (fading_) {
    Sample(next_, poseB_);
    w = FadeWeight();
    for (const BonePose& b : poseB_)
      if (std::none_of(poseA_.begin(), poseA_.end(), [&](const BonePose& a) { return a.bone == b.bone; }))
        poseA_.push_back({b.bone, b.bone->restPosition, b.bone->restEuler, b.bone->restScale, 0});
  }
  for (auto& [path, bone] : bones_) bone.pendingMask = 0;
  for (BonePose& a : poseA_) {
    Quaternion rotation = math::Euler(a.euler);
    int driven = a.mask;
    if (fading_) {
      const auto b = std::find_if(poseB_.begin(), poseB_.end(), [&](const BonePose& p) { return p.bone == a.bone; });
      const Vector3 position = b != poseB_.end() ? b->position : a.bone->restPosition;
      const Vector3 euler = b != poseB_.end() ? b->euler : a.bone->restEuler;
      const Vector3 scale = b != poseB_.end() ? b->scale : a.bone->restScale;
      a.position = math::Lerp(a.position, position, w);
      a.scale = math::Lerp(a.scale, scale, w);
      rotation = math::Slerp(rotation, math::Euler(euler), w);
      const int mask = b != poseB_.end() ? b->mask : 0;
      // At the end of the fade the source's channels are written at rest and handed back.
      driven = w >= 1.f ? mask : a.mask | mask;
      a.mask |= mask;
    }
    Transform* t = a.bone->transform.Get();
    if (!t) continue;
    if (a.mask & kPosition) t->SetLocalPosition(a.position);
    if (a.mask & kRotation) t->SetLocalRotation(rotation);
    if (a.mask & kScale) t->SetLocalScale(a.scale);
    a.bone->pendingMask = driven;
  }
  // Channels the previous pose drove and this one does not go back to their rest values.
  for (auto& [path, bone] : bones_) {
    Transform* t = bone.transform.Get();
    const int released = bone.writtenMask & ~bone.pendingMask;
    if (t && (released & kPosition)) t->SetLocalPosition(bone.restPosition);
    if (t && (released & kRotation)) t->SetLocalEulerAngles(bone.restEuler);
    if (t && (released & kScale)) t->SetLocalScale(bone.restScale);
    bone.writtenMask = bone.pendingMask;
  }
  if (fading_ && w >= 1.f) {
    current_ = next_;
    fading_ = false;
  }
}

void Animator::MoveRoot() {
  // A component whose class overrides OnAnimatorMove takes the root motion over.
  std::vector<Ref<Component>> handlers;
  for (const auto& c : gameObject().Components())
    if (c.get() != this && c->Enabled() && c->UsesFrameHook(FrameHook::AnimatorMove)) handlers.emplace_back(c.get());
  for (const Ref<Component>& ref : handlers)
    if (Component* c = ref.Get()) runtime().Call(*c, &Component::OnAnimatorMove, "OnAnimatorMove");
  if (handlers.empty() && applyRootMotion_) ApplyBuiltinRootMotion();
}

void Animator::ApplyBuiltinRootMotion() {
  Transform& t = transform();
  if (deltaPosition_ != Vector3(0.f)) t.SetPosition(t.Position() + deltaPosition_);
  if (deltaRotation_ != math::Identity) t.SetRotation(deltaRotation_ * t.Rotation());
}

}  // namespace engine
