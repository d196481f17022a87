#pragma once

#include <limits>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/object/Component.h"

namespace engine {

class Transform;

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

// Plays an AnimatorController on its object: parameters, states, transitions, clip curves on named
// child bones, animation events and root motion. The AnimationSystem advances every enabled animator
// once per frame, after the routines and before LateUpdate.
//
// Animation events call the named operation (registered with type.Operation) on every component of the
// animator's object that has it, once each time playback passes the event's time. Root motion: after
// each evaluation the animator calls OnAnimatorMove on the other components of its object; when one of
// them overrides it, that component applies DeltaPosition()/DeltaRotation() itself; otherwise, with
// applyRootMotion on, the animator moves its own object.
//
// Parameters are addressed by name or by StringToHash(name). An unknown name logs one warning per
// animator and name and changes nothing.
class Animator : public Component {
  GRENADIER_OBJECT(Animator, Component)

 public:
  static int StringToHash(const std::string& name);

  AnimatorController* Controller() const { return controller_.Get(); }
  void SetController(AnimatorController* controller);
  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  bool ApplyRootMotion() const { return applyRootMotion_; }
  void SetApplyRootMotion(bool apply) { applyRootMotion_ = apply; }
  bool KeepAnimatorStateOnDisable() const { return keepAnimatorStateOnDisable_; }
  void SetKeepAnimatorStateOnDisable(bool keep) { keepAnimatorStateOnDisable_ = keep; }

  void SetBool(const std::string& name, bool value);
  void SetBool(int id, bool value);
  void SetFloat(const std::string& name, float value);
  void SetFloat(int id, float value);
  void SetInteger(const std::string& name, int value);
  void SetInteger(int id, int value);
  void SetTrigger(const std::string& name);
  void SetTrigger(int id);
  void ResetTrigger(const std::string& name);
  void ResetTrigger(int id);
  bool GetBool(const std::string& name);
  bool GetBool(int id);
  float GetFloat(const std::string& name);
  float GetFloat(int id);
  int GetInteger(const std::string& name);
  int GetInteger(int id);
  bool HasParameter(const std::string& name) const;

  // Switches at once to the state (no fade). A negative normalizedTime starts a different state from
  // its beginning and leaves the current one where it is. Only layer 0 exists; -1 means it too.
  void Play(const std::string& stateName, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
  void Play(int stateNameHash, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The state being faded to, or an empty info outside a transition.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;

  // The root motion of the last evaluation, in world space.
  Vector3 DeltaPosition() const { return deltaPosition_; }
  Quaternion DeltaRotation() const { return deltaRotation_; }
  // Moves the object by the last evaluation's root motion (for OnAnimatorMove handlers that want it).
  void ApplyBuiltinRootMotion();
  // Forgets the bones found so far and their rest poses, and restarts the default state.
  void Rebind();

  // One evaluation step of dt seconds of game time; the AnimationSystem calls it.
  void Advance(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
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
    double time = 0.0;  // seconds of state time since the state's own start (includes the start offset)
    bool fresh = true;  // not yet advanced: its start time still counts for events and exit time
  };
  struct Bone {
    Ref<Transform> transform;
    Vector3 restPosition{0.f};
    Vector3 restEuler{0.f};
    Vector3 restScale{1.f};
    int writtenMask = 0;  // channels (1 position, 2 rotation, 4 scale) written by the last evaluation
    int pendingMask = 0;  // channels of the evaluation being written
  };
  struct BonePose {
    Bone* bone;
    Vector3 position, euler, scale;
    int mask;
  };
  struct StepResult {
    int state;
    double before, after;
    bool fresh;
  };

  void Initialise();
  void ResetToDefaults();
  Parameter* FindParameter(const std::string& name, const char* operation);
  Parameter* FindParameter(int id, const char* operation);
  Parameter* Check(Parameter* p, bool (*fits)(AnimatorControllerParameterType), const char* typeName);
  const Parameter* QuietParameter(const std::string& name) const;
  void Warn(const std::string& key, const std::string& message);

  const AnimatorState* StateAt(int index) const;
  float ClipLength(int state) const;
  float StateSpeed(int state) const;
  float CycleOffset(int state) const;
  float FadeWeight() const;
  AnimatorStateInfo Info(const Playing& playing) const;
  void Enter(Playing& playing, int state, float normalizedTime);
  // Advances a playing state, firing its events; sets its root travel (local frame) and yaw.
  StepResult Step(Playing& playing, float dt, Vector3& travel, float& yaw);
  void FireEvents(const AnimationClip& clip, double from, double to, bool includeFrom);
  void SendEvent(const AnimationClip& clip, const std::string& function);
  bool ConditionsHold(const AnimatorStateTransition& t) const;
  bool ExitTimePassed(const AnimatorStateTransition& t, double before, double after, bool fresh) const;
  const AnimatorStateTransition* FindTransition(double before, double after, bool fresh, int& destination);
  void Take(const AnimatorStateTransition& t, int destination);
  Bone* FindBone(const std::string& path);
  void Sample(const Playing& playing, std::vector<BonePose>& out);
  void WritePose();
  void MoveRoot();

  Ref<AnimatorController> controller_;
  float speed_ = 1.f;
  bool applyRootMotion_ = false;
  bool keepAnimatorStateOnDisable_ = false;

  const AnimatorController* built_ = nullptr;  // the controller parameters_ were made for
  std::vector<Parameter> parameters_;
  Playing current_;
  Playing next_;
  bool fading_ = false;
  float fadeElapsed_ = 0.f;
  float fadeDuration_ = 0.f;
  bool enabledBefore_ = false;
  Vector3 deltaPosition_{0.f};
  Quaternion deltaRotation_ = math::Identity;
  std::unordered_map<std::string, Bone> bones_;
  std::vector<BonePose> poseA_, poseB_;
  std::set<std::string> warned_;
};

}  // namespace engine
