#pragma once

#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/content/DataAsset.h"
#include "platform/object/Ref.h"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
GRENADIER_ENUM(AnimatorControllerParameterType, {"Float", 1}, {"Int", 3}, {"Bool", 4}, {"Trigger", 9})

struct AnimatorControllerParameter {
  GRENADIER_STRUCT(AnimatorControllerParameter)
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.f;
  int defaultInt = 0;
  bool defaultBool = false;
};

// If / IfNot test a bool or trigger; Greater / Less / Equals / NotEqual compare a float or int with the
// threshold.
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
GRENADIER_ENUM(AnimatorConditionMode, {"If", 1}, {"IfNot", 2}, {"Greater", 3}, {"Less", 4}, {"Equals", 6},
               {"NotEqual", 7})

struct AnimatorCondition {
  GRENADIER_STRUCT(AnimatorCondition)
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0.f;
};

// A move to `destination` when every condition holds and, with hasExitTime, on the frame the source
// state's normalised time passes exitTime (below 1: on every pass of a cycle; from 1 on: once). A
// transition needs a condition or an exit time. `duration` is the cross-fade in seconds (in source
// cycles without hasFixedDuration); 0 switches at once. `offset` is the destination's normalised start.
// The triggers among the conditions are consumed when the transition is taken.
struct AnimatorStateTransition {
  GRENADIER_STRUCT(AnimatorStateTransition)
  std::string destination;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.f;
  float duration = 0.f;
  bool hasFixedDuration = true;
  float offset = 0.f;
  bool canTransitionToSelf = false;  // any-state transitions only
};

// A state plays its clip at `speed` (times the float parameter `speedParameter`, when named), shifted
// by `cycleOffset` cycles (or by the float parameter `cycleOffsetParameter`, when named).
struct AnimatorState {
  GRENADIER_STRUCT(AnimatorState)
  std::string name;
  Ref<AnimationClip> clip;
  float speed = 1.f;
  std::string speedParameter;
  float cycleOffset = 0.f;
  std::string cycleOffsetParameter;
  std::vector<AnimatorStateTransition> transitions;
};

// An animator's state machine (one layer), shared by every animator that plays it. A document:
//   {"type": "AnimatorController",
//    "parameters": [{"name": "IsMoving", "type": "Bool"}, {"name": "Throw", "type": "Trigger"}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle", "clip": "animation/Soldier Idle",
//                "transitions": [{"destination": "Run", "conditions": [{"mode": "If", "parameter": "IsMoving"}],
//                                 "duration": 0.1}]}, ...],
//    "anyStateTransitions": [{"destination": "Die", "conditions": [{"mode": "If", "parameter": "Die"}]}]}
// Any-state transitions are tried before the current state's own, each list in order.
class AnimatorController : public DataAsset {
  GRENADIER_OBJECT(AnimatorController, DataAsset)

 public:
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorState> states;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorStateTransition> anyStateTransitions;

  // Index of the state or parameter with this name, or -1.
  int FindState(const std::string& name) const;
  int FindParameter(const std::string& name) const;
  int DefaultStateIndex() const;
  // What is wrong with the graph: unknown states and parameters, conditions that do not fit their
  // parameter's type, transitions that could never fire. Empty when sound.
  std::vector<std::string> Validate() const;
};

}  // namespace engine
