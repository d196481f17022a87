#pragma once

#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorPose.h"
#include "platform/animation/AnimatorStateMachine.h"
#include "platform/object/Component.h"

namespace engine {

class Transform;

// A parameter named by its name or by Animator::StringToHash(name). It only borrows the name: build
// one for the call it is passed to.
class AnimatorParameterKey {
 public:
  AnimatorParameterKey(const std::string& name) : name_(name), byName_(true) {}
  AnimatorParameterKey(const char* name) : name_(name), byName_(true) {}
  AnimatorParameterKey(int hash) : hash_(hash) {}

  bool ByName() const { return byName_; }
  std::string_view Name() const { return name_; }
  int Hash() const { return hash_; }

 private:
  std::string_view name_;
  int hash_ = 0;
  bool byName_ = false;
};

// Plays an AnimatorController on its object: parameters, states, transitions, clip curves on named
// child bones, animation events and root motion. The AnimationSystem advances every enabled animator
// once per frame, after the routines and before LateUpdate. The playback logic is the
// AnimatorStateMachine's and the writing of bones the AnimatorPose's; the Animator ties them to its
// object and calls out.
//
// Animation events call the named operation (registered with type.Operation) on every component of the
// animator's object that has it, once each time playback passes the event's time. Root motion: after
// each evaluation the animator calls OnAnimatorMove on the other components of its object; when one of
// them overrides it, that component applies DeltaPosition()/DeltaRotation() itself; otherwise, with
// applyRootMotion on, the animator moves its own object.
//
// An unknown parameter name logs one warning per animator and name and changes nothing.
class Animator : public Component {
  GRENADIER_OBJECT(Animator, Component)

 public:
  static int StringToHash(const std::string& name) { return AnimatorStateMachine::StringToHash(name); }

  AnimatorController* Controller() const { return controller_.Get(); }
  void SetController(AnimatorController* controller);
  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  bool ApplyRootMotion() const { return applyRootMotion_; }
  void SetApplyRootMotion(bool apply) { applyRootMotion_ = apply; }
  bool KeepAnimatorStateOnDisable() const { return keepAnimatorStateOnDisable_; }
  void SetKeepAnimatorStateOnDisable(bool keep) { keepAnimatorStateOnDisable_ = keep; }

  void SetBool(AnimatorParameterKey key, bool value);
  void SetFloat(AnimatorParameterKey key, float value);
  void SetInteger(AnimatorParameterKey key, int value);
  void SetTrigger(AnimatorParameterKey key);
  void ResetTrigger(AnimatorParameterKey key);
  bool GetBool(AnimatorParameterKey key);
  float GetFloat(AnimatorParameterKey key);
  int GetInteger(AnimatorParameterKey key);
  bool HasParameter(const std::string& name) const { return machine_.HasParameter(name); }

  // Switches at once to the state (no fade). A negative normalizedTime starts a different state from
  // its beginning and leaves the current one where it is. Only layer 0 exists; -1 means it too.
  void Play(const std::string& stateName, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
  void Play(int stateNameHash, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The state being faded to, or an empty info outside a transition.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const { return layer <= 0 && machine_.IsFading(); }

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
  using Parameter = AnimatorStateMachine::Parameter;

  void Initialise();
  // The parameter the key names if it is of Kind's type; else null, with one warning.
  template <class Kind>
  Parameter* Find(AnimatorParameterKey key, const char* operation);
  void Warn(const std::string& key, const std::string& message);
  void FireEvents(const AnimatorStateMachine::Step& step);
  void SendEvent(const AnimationClip& clip, const std::string& function);
  void WritePose();
  void MoveRoot();

  Ref<AnimatorController> controller_;
  float speed_ = 1.f;
  bool applyRootMotion_ = false;
  bool keepAnimatorStateOnDisable_ = false;

  AnimatorStateMachine machine_;
  AnimatorPose pose_;
  bool enabledBefore_ = false;
  Vector3 deltaPosition_{0.f};
  Quaternion deltaRotation_ = math::Identity;
  std::vector<std::string> missingBones_;
  // FireEvents' and SendEvent's lists, kept for their storage (taken while in use: the receivers run
  // game code, which may step an animator again).
  std::vector<AnimatorStateMachine::PassedEvent> passedScratch_;
  std::vector<Ref<Component>> receiversScratch_;
  std::set<std::string> warned_;
};

}  // namespace engine
