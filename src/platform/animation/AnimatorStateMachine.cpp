// Playback logic as AnimatorStateMachine.h lays it out; numbers in double where time accumulates.
#include "platform/animation/AnimatorStateMachine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/animation/AnimationClip.h"

namespace engine {

namespace {
using ParamType = AnimatorControllerParameterType;

// Bounds the pass loop in EventsPassed. Counting starts at the low end of the stretch, so a
// stretch of more passes loses the events nearest its high end.
constexpr int kMaxPassesPerStep = 1000;  // event passes of a looping clip within one step
const char* const kLayerPrefix = "Base Layer.";
}  // namespace

int AnimatorStateMachine::StringToHash(const std::string& name) {
  // CRC-32 (IEEE), the same id for a name on every platform.
  static const std::array<std::uint32_t, 256> table = [] {
    // Built once, on the first call: each entry is one byte value run through eight shift steps,
    // so the loop below handles a byte per lookup.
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

// Matches the bare state name as well as the layer-prefixed one, such as "Run" and "Base
// Layer.Run". Only hashes are compared.
bool AnimatorStateInfo::IsName(const std::string& name) const {
  const int hash = AnimatorStateMachine::StringToHash(name);
  return hash == shortNameHash || hash == fullPathHash;
}

// ---------------------------------------------------------------- parameters

bool AnimatorStateMachine::Build(const AnimatorController* controller) {
  // The same controller again leaves parameters and playback as they are. Forget clears built_, so
  // a controller passed after it is taken afresh.
  if (controller == built_) return false;
  built_ = controller;
  parameters_.clear();
  if (controller)
    for (const AnimatorControllerParameter& p : controller->parameters)
      parameters_.push_back({p.name, StringToHash(p.name), p.type});
  Reset();
  return true;
}

void AnimatorStateMachine::Reset() {
  const AnimatorController* controller = built_;
  // Pairs by index, which holds because Build fills parameters_ in the order of the controller's
  // list.
  for (size_t i = 0; i < parameters_.size() && controller; ++i) {
    const AnimatorControllerParameter& p = controller->parameters[i];
    parameters_[i].f = p.defaultFloat;
    parameters_[i].i = p.defaultInt;
    // A trigger starts unset whatever its default says; otherwise a transition could fire on it
    // before anything set it.
    parameters_[i].b = p.type == ParamType::Trigger ? false : p.defaultBool;
  }
  fading_ = false;
  next_ = Playing{};
  current_ = Playing{};
  if (controller) {
    const int state = controller->DefaultStateIndex();
    // Without a default state, current_ keeps index -1 and IsPlaying stays false.
    if (state >= 0) Enter(current_, state, 0.f);
  }
}

// The pointer leads into parameters_, so it must not be kept across a Build that takes another
// controller.
AnimatorStateMachine::Parameter* AnimatorStateMachine::FindParameter(const std::string& name) {
  for (Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

AnimatorStateMachine::Parameter* AnimatorStateMachine::FindParameter(int hash) {
  for (Parameter& p : parameters_)
    if (p.hash == hash) return &p;
  return nullptr;
}

bool AnimatorStateMachine::HasParameter(const std::string& name) const { return QuietParameter(name) != nullptr; }

const AnimatorStateMachine::Parameter* AnimatorStateMachine::QuietParameter(const std::string& name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

// ---------------------------------------------------------------- states

const AnimatorState* AnimatorStateMachine::StateAt(int index) const {
  if (!built_ || index < 0 || index >= static_cast<int>(built_->states.size())) return nullptr;
  return &built_->states[index];
}

float AnimatorStateMachine::ClipLength(int state) const {
  const AnimatorState* s = StateAt(state);
  const AnimationClip* clip = s ? s->clip.Get() : nullptr;
  // The fallback of one second keeps the result above zero, since Info and ExitTimePassed divide
  // by it. A state without a clip thus runs in cycles of one second.
  return clip && clip->length > 0.f ? clip->length : 1.f;
}

float AnimatorStateMachine::StateSpeed(int state) const {
  const AnimatorState* s = StateAt(state);
  if (!s) return 0.f;
  float speed = s->speed;
  // The parameter scales the state's own speed: 2 with a parameter at 0.5 gives 1. If the
  // parameter is not found, the own speed stands.
  if (!s->speedParameter.empty())
    if (const Parameter* p = QuietParameter(s->speedParameter)) speed *= p->f;
  return speed;
}

float AnimatorStateMachine::CycleOffset(int state) const {
  const AnimatorState* s = StateAt(state);
  if (!s) return 0.f;
  // Unlike the speed parameter, this one replaces the state's value instead of scaling it. The
  // result is in cycles, so callers multiply it by ClipLength.
  if (!s->cycleOffsetParameter.empty())
    if (const Parameter* p = QuietParameter(s->cycleOffsetParameter)) return p->f;
  return s->cycleOffset;
}

int AnimatorStateMachine::FindState(const std::string& name) const { return built_ ? built_->FindState(name) : -1; }

int AnimatorStateMachine::FindState(int hash) const {
  if (built_)
    for (const AnimatorState& s : built_->states)
      if (StringToHash(s.name) == hash || StringToHash(kLayerPrefix + s.name) == hash) return built_->FindState(s.name);
  return -1;
}

void AnimatorStateMachine::Enter(Playing& playing, int state, float normalizedTime) {
  playing.state = state;
  // The start is given in cycles and stored in seconds: 0.25 on a 2 s clip starts at 0.5 s.
  playing.time = static_cast<double>(normalizedTime) * ClipLength(state);
  playing.fresh = true;
}

void AnimatorStateMachine::Play(int state, float normalizedTime) {
  // Worked out before fading_ is cleared, because a running fade forces a restart even for the
  // current state with a negative time. Without a fade, that same call changes nothing.
  const bool restart = normalizedTime >= 0.f || state != current_.state || fading_;
  fading_ = false;
  if (restart) Enter(current_, state, normalizedTime >= 0.f ? normalizedTime : 0.f);
}

AnimatorStateInfo AnimatorStateMachine::Info(const Playing& playing) const {
  AnimatorStateInfo info;
  const AnimatorState* s = StateAt(playing.state);
  if (!s) return info;
  info.shortNameHash = StringToHash(s->name);
  info.fullPathHash = StringToHash(kLayerPrefix + s->name);
  const float length = ClipLength(playing.state);
  info.length = length;
  // Not wrapped: 5 s into a 2 s clip reports 2.5. The cycle offset is left out here, though
  // SampleOf adds it.
  info.normalizedTime = static_cast<float>(playing.time / length);
  info.speed = StateSpeed(playing.state);
  info.loop = s->clip && s->clip->loop;
  return info;
}

AnimatorStateMachine::Sample AnimatorStateMachine::SampleOf(const Playing& playing) const {
  const AnimatorState* s = StateAt(playing.state);
  const AnimationClip* clip = s ? s->clip.Get() : nullptr;
  if (!clip) return {};
  return {clip, playing.time + static_cast<double>(CycleOffset(playing.state)) * ClipLength(playing.state)};
}

float AnimatorStateMachine::FadeWeight() const {
  // A duration of zero counts as a finished fade, which also avoids dividing by it.
  return fadeDuration_ > 0.f ? std::min(1.f, fadeElapsed_ / fadeDuration_) : 1.f;
}

// ---------------------------------------------------------------- advancing

AnimatorStateMachine::Step AnimatorStateMachine::Advance(Playing& playing, float dt, Vector3& travel, float& yaw) {
  // Keeps the times and the fresh flag as they were before the step, since playing is changed
  // below. travel and yaw are assigned, not summed, and only for a clip with root motion;
  // otherwise the caller's values stand.
  Step step{playing.state, playing.time, playing.time, playing.fresh};
  const AnimatorState* s = StateAt(playing.state);
  if (!s) return step;
  // A negative speed puts after below before, which EventsPassed reads as backward playback.
  step.after = step.before + static_cast<double>(dt) * StateSpeed(playing.state);
  // Committed before the events run: a handler may call Play and re-enter a state.
  playing.time = step.after;
  playing.fresh = false;
  const AnimationClip* clip = s->clip.Get();
  if (!clip) return step;
  // Half a cycle of offset on a 2 s clip shifts sampling by 1 s. Only the clip times carry the
  // shift; before and after stay without it for the exit time test.
  const double shift = static_cast<double>(CycleOffset(step.state)) * ClipLength(step.state);
  if (!clip->rootMotion.Empty()) {
    travel = clip->RootPositionAt(step.after + shift) - clip->RootPositionAt(step.before + shift);
    yaw = clip->RootYawAt(step.after + shift) - clip->RootYawAt(step.before + shift);
  }
  step.clip = clip;
  step.clipFrom = step.before + shift;
  step.clipTo = step.after + shift;
  return step;
}

void AnimatorStateMachine::EventsPassed(const AnimationClip& clip, double from, double to, bool includeFrom,
                                        std::vector<PassedEvent>& out) {
  out.clear();
  if (clip.events.empty() || (from == to && !includeFrom)) return;
  const bool forward = to >= from;
  const double lo = std::min(from, to), hi = std::max(from, to);
  // One end of the stretch is open, so an event lying exactly where two steps meet is counted by
  // the first and not again by the second. includeFrom closes that end for a state's first step.
  const bool loInclusive = forward ? includeFrom : true;
  const bool hiInclusive = forward ? true : includeFrom;
  auto inside = [&](double at) { return (at > lo || (loInclusive && at == lo)) && (at < hi || (hiInclusive && at == hi)); };
  // Each hit goes after those at the same time: events at one time keep the clip's order.
  const auto add = [&](double at, size_t index) {
    const auto later =
        std::upper_bound(out.begin(), out.end(), at,
                         [forward](double a, const PassedEvent& e) { return forward ? a < e.at : a > e.at; });
    out.insert(later, {at, index});
  };
  const double length = clip.length;
  for (size_t i = 0; i < clip.events.size(); ++i) {
    const double time = clip.events[i].time;
    if (clip.loop && length > 0.0) {
      // Starts at the last pass whose event lies at or before lo. With length 2, an event at 0.5
      // and a stretch from 3.9 to 4.6, pass 1 gives 2.5, which inside rejects; pass 2 gives 4.5,
      // which counts; pass 3 gives 6.5 and ends the loop.
      double pass = std::floor((lo - time) / length);
      for (int n = 0; n < kMaxPassesPerStep; ++n, pass += 1.0) {
        const double at = time + pass * length;
        if (at > hi) break;
        if (inside(at)) add(at, i);
      }
    } else if (time <= length && inside(time)) {
      // A clip that does not loop passes an event at its own time only, and one placed beyond the
      // clip's length is left out.
      add(time, i);
    }
  }
}

void AnimatorStateMachine::EndFadeIfDone() {
  if (fading_ && FadeWeight() >= 1.f) {
    // Copies the time along with the state, so it plays on from where the fade brought it.
    current_ = next_;
    fading_ = false;
  }
}

// ---------------------------------------------------------------- transitions

bool AnimatorStateMachine::ConditionsHold(const AnimatorStateTransition& t) const {
  // All conditions must hold. An empty list passes, and a condition on an unknown parameter fails
  // the transition.
  for (const AnimatorCondition& c : t.conditions) {
    const Parameter* p = QuietParameter(c.parameter);
    if (!p) return false;
    // Ints are compared as floats, so values beyond 2^24 may be rounded before the test.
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

bool AnimatorStateMachine::ExitTimePassed(const AnimatorStateTransition& t, double before, double after,
                                          bool fresh) const {
  const double length = ClipLength(current_.state);
  // Counted in cycles of the current state, without its cycle offset.
  const double from = before / length, to = after / length, exit = t.exitTime;
  // Backward playback never passes an exit time.
  if (to < from) return false;
  // An exit time of one cycle or more is a single moment, not repeated each loop: 2.5 fires only
  // in the step that reaches two and a half cycles.
  if (exit >= 1.0) return (from < exit || (fresh && from == exit)) && exit <= to;
  // Below one cycle: the first crossing of exit + k at or after `from`.
  double at = exit + std::max(0.0, std::ceil(from - exit));
  // With exit 0.75, a step from 1.7 to 1.8 finds 1.75 and fires. A step starting at exactly 1.75
  // moves on to 2.75, because the step before already ended on that crossing; a fresh state has no
  // such step and keeps it.
  if (at < from || (at == from && !fresh)) at += 1.0;
  return at <= to;
}

const AnimatorStateTransition* AnimatorStateMachine::FindTransition(double before, double after, bool fresh,
                                                                    int& destination) const {
  auto fires = [&](const AnimatorStateTransition& t) {
    // With neither conditions nor an exit time, a transition never fires.
    if (t.conditions.empty() && !t.hasExitTime) return false;
    if (t.hasExitTime && !ExitTimePassed(t, before, after, fresh)) return false;
    return ConditionsHold(t);
  };
  // Any-state transitions come first, then the current state's own; within each list the first
  // that fires wins.
  for (const AnimatorStateTransition& t : built_->anyStateTransitions) {
    const int d = built_->FindState(t.destination);
    if (d < 0 || (d == current_.state && !t.canTransitionToSelf)) continue;
    if (fires(t)) {
      destination = d;
      return &t;
    }
  }
  // The state exists here: Advance clears fresh only for a valid index, and TakeTransition returns
  // while fresh is set.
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

// The index alone would miss a handler that re-entered the same state, so fresh is tested too.
void AnimatorStateMachine::TakeTransition(const Step& stepped) {
  // Events may have switched the state; then its transitions wait for the next frame.
  if (fading_ || !built_ || current_.state != stepped.state || current_.fresh) return;
  int destination = -1;
  if (const AnimatorStateTransition* t = FindTransition(stepped.before, stepped.after, stepped.fresh, destination))
    Take(*t, destination);
}

void AnimatorStateMachine::Take(const AnimatorStateTransition& t, int destination) {
  // Uses up the triggers this transition tested with If, so one trigger does not fire a second
  // transition. Bools keep their value.
  for (const AnimatorCondition& c : t.conditions)
    if (c.mode == AnimatorConditionMode::If)
      for (Parameter& p : parameters_)
        if (p.name == c.parameter && p.type == ParamType::Trigger) p.b = false;
  // A relative duration is a share of the state being left: 0.25 of a 2 s clip fades for 0.5 s. It
  // must be read before Enter can replace current_.
  const float duration = t.hasFixedDuration ? t.duration : t.duration * ClipLength(current_.state);
  if (duration <= 0.f) {
    fading_ = false;
    Enter(current_, destination, t.offset);
    return;
  }
  // current_ stays in place beside next_ until EndFadeIfDone, and TakeTransition starts nothing
  // new meanwhile.
  Enter(next_, destination, t.offset);
  fading_ = true;
  fadeElapsed_ = 0.f;
  fadeDuration_ = duration;
}

}  // namespace engine
