#pragma once

// The playback logic of an Animator, apart from the scene: the controller's parameters, the state
// playing and the one being faded to, exit times, conditions and transitions. It moves nothing and
// calls no game code; each step hands back the stretch of clip it played, and the Animator fires that
// stretch's events and writes the pose. Playing times are seconds of state time since the state's own
// start (the start offset included), kept in double so long-running loops do not drift.

#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/math/Math.h"

namespace engine {

class AnimationClip;

// What GetCurrentAnimatorStateInfo reports of a state. normalizedTime counts cycles since the state
// began (its integer part is the number of completed passes); length is the clip's length in seconds
// (1 for a state without clip).
struct AnimatorStateInfo {
  int shortNameHash = 0;
  int fullPathHash = 0;  // hash of "Base Layer.<name>"
  float normalizedTime = 0.f;
  float length = 0.f;
  float speed = 1.f;
  bool loop = false;
  bool IsName(const std::string& name) const;
};

class AnimatorStateMachine {
 public:
  struct Parameter {
    std::string name;
    int hash;
    AnimatorControllerParameterType type;
    float f = 0.f;
    int i = 0;
    bool b = false;
  };
  struct Playing {
    int state = -1;
    double time = 0.0;
    bool fresh = true;  // not yet advanced: its start time still counts for events and exit time
  };
  // One state's advance: its times, and the stretch of its clip that played (clip time, cycle offset
  // applied), for events.
  struct Step {
    int state = -1;
    double before = 0.0, after = 0.0;
    bool fresh = false;
    const AnimationClip* clip = nullptr;
    double clipFrom = 0.0, clipTo = 0.0;
  };
  // Where a playing state's clip is sampled.
  struct Sample {
    const AnimationClip* clip = nullptr;
    double time = 0.0;
  };

  static int StringToHash(const std::string& name);

  // Takes the controller's parameters (their defaults) and its default state; false when it is the one
  // already taken.
  bool Build(const AnimatorController* controller);
  void Forget() { built_ = nullptr; }
  // Parameters to their defaults, the default state from its start, no fade.
  void Reset();
  const AnimatorController* Controller() const { return built_; }
  bool IsPlaying() const { return built_ && current_.state >= 0; }

  Parameter* FindParameter(const std::string& name);
  Parameter* FindParameter(int hash);
  bool HasParameter(const std::string& name) const;

  // The state's index by name or by hash (short or full path), or -1.
  int FindState(const std::string& name) const;
  int FindState(int hash) const;
  // Switches at once (no fade); a negative normalizedTime starts a different state from its beginning
  // and leaves the current one where it is.
  void Play(int state, float normalizedTime);

  AnimatorStateInfo CurrentInfo() const { return Info(current_); }
  AnimatorStateInfo NextInfo() const { return fading_ ? Info(next_) : AnimatorStateInfo{}; }
  bool IsFading() const { return fading_; }
  float FadeWeight() const;

  // Advances the playing state (or the one faded to) by dt seconds of state time, adding the root's
  // travel (local frame) and yaw.
  Step AdvanceCurrent(float dt, Vector3& travel, float& yaw) { return Advance(current_, dt, travel, yaw); }
  Step AdvanceNext(float dt, Vector3& travel, float& yaw) { return Advance(next_, dt, travel, yaw); }
  void AddFadeTime(float seconds) { fadeElapsed_ += seconds; }
  // Takes the first transition that fires after the current state's step (none if the step's events
  // switched the state, or while fading).
  void TakeTransition(const Step& stepped);
  // Ends a fade whose weight has reached one: the state faded to becomes the current one.
  void EndFadeIfDone();

  Sample CurrentSample() const { return SampleOf(current_); }
  Sample NextSample() const { return SampleOf(next_); }

  // An event a step passed: where in the clip's time it fell, and its index in the clip's events.
  struct PassedEvent {
    double at;
    size_t index;
  };
  // The events of a clip that a step passed, in playback order: forward playback counts (from, to],
  // backward [to, from); the state's first step includes its start.
  static void EventsPassed(const AnimationClip& clip, double from, double to, bool includeFrom,
                           std::vector<PassedEvent>& out);

 private:
  const AnimatorState* StateAt(int index) const;
  float ClipLength(int state) const;
  float StateSpeed(int state) const;
  float CycleOffset(int state) const;
  const Parameter* QuietParameter(const std::string& name) const;
  AnimatorStateInfo Info(const Playing& playing) const;
  Sample SampleOf(const Playing& playing) const;
  void Enter(Playing& playing, int state, float normalizedTime);
  Step Advance(Playing& playing, float dt, Vector3& travel, float& yaw);
  bool ConditionsHold(const AnimatorStateTransition& t) const;
  bool ExitTimePassed(const AnimatorStateTransition& t, double before, double after, bool fresh) const;
  const AnimatorStateTransition* FindTransition(double before, double after, bool fresh, int& destination) const;
  void Take(const AnimatorStateTransition& t, int destination);

  const AnimatorController* built_ = nullptr;  // the controller parameters_ were made for
  std::vector<Parameter> parameters_;
  Playing current_;
  Playing next_;
  bool fading_ = false;
  float fadeElapsed_ = 0.f;
  float fadeDuration_ = 0.f;
};

}  // namespace engine
