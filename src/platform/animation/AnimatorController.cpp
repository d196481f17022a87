/*
 * Describes the controller's graph to the reflection system, resolves names in it and checks it.
 * States and parameters refer to each other by name, so the lookups scan the lists and give -1 for
 * an unknown name; the checks are built on them. Validate gathers every problem as text instead of
 * stopping at the first, and changes nothing in the graph. The Animator logs the result as
 * warnings.
 */
#include "platform/animation/AnimatorController.h"
#include "platform/object/Reflection.h"

#include <fmt/format.h>

namespace engine {

// Here and below, the strings are the keys used in a controller document. Renaming a member must
// leave its string alone, or existing documents no longer match.
GRENADIER_REFLECT_STRUCT(AnimatorControllerParameter) {
  type.Field("name", &AnimatorControllerParameter::name)
      .Field("type", &AnimatorControllerParameter::type)
      .Field("defaultFloat", &AnimatorControllerParameter::defaultFloat)
      .Field("defaultInt", &AnimatorControllerParameter::defaultInt)
      .Field("defaultBool", &AnimatorControllerParameter::defaultBool);
}

GRENADIER_REFLECT_STRUCT(AnimatorCondition) {
  type.Field("mode", &AnimatorCondition::mode)
      .Field("parameter", &AnimatorCondition::parameter)
      .Field("threshold", &AnimatorCondition::threshold);
}

GRENADIER_REFLECT_STRUCT(AnimatorStateTransition) {
  type.Field("destination", &AnimatorStateTransition::destination)
      .Field("conditions", &AnimatorStateTransition::conditions)
      .Field("hasExitTime", &AnimatorStateTransition::hasExitTime)
      .Field("exitTime", &AnimatorStateTransition::exitTime)
      .Field("duration", &AnimatorStateTransition::duration)
      .Field("hasFixedDuration", &AnimatorStateTransition::hasFixedDuration)
      .Field("offset", &AnimatorStateTransition::offset)
      .Field("canTransitionToSelf", &AnimatorStateTransition::canTransitionToSelf);
}

GRENADIER_REFLECT_STRUCT(AnimatorState) {
  type.Field("name", &AnimatorState::name)
      .Field("clip", &AnimatorState::clip)
      .Field("speed", &AnimatorState::speed)
      .Field("speedParameter", &AnimatorState::speedParameter)
      .Field("cycleOffset", &AnimatorState::cycleOffset)
      .Field("cycleOffsetParameter", &AnimatorState::cycleOffsetParameter)
      .Field("transitions", &AnimatorState::transitions);
}

GRENADIER_REFLECT(AnimatorController) {
  type.Field("parameters", &AnimatorController::parameters)
      .Field("states", &AnimatorController::states)
      .Field("defaultState", &AnimatorController::defaultState)
      .Field("anyStateTransitions", &AnimatorController::anyStateTransitions);
}

// Names match exactly, including case. Of two states with the same name the first wins.
int AnimatorController::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// -1 means either that there are no states or that the named default is unknown. The empty list is
// tested first because index 0 would be out of range for it.
int AnimatorController::DefaultStateIndex() const {
  if (states.empty()) return -1;
  if (defaultState.empty()) return 0;
  return FindState(defaultState);
}

std::vector<std::string> AnimatorController::Validate() const {
  using Type = AnimatorControllerParameterType;
  using Mode = AnimatorConditionMode;
  std::vector<std::string> problems;
  // With no states only this is reported, not a missing default state as well.
  if (states.empty()) problems.push_back("the controller has no state");
  else if (DefaultStateIndex() < 0) problems.push_back(fmt::format("the default state \"{}\" does not exist", defaultState));

  // An empty name means that no parameter is used, so it is not a problem. `where` opens the
  // message and tells the reader which state and setting it concerns.
  auto floatParameter = [&](const std::string& name, const std::string& where) {
    if (name.empty()) return;
    const int p = FindParameter(name);
    if (p < 0) problems.push_back(fmt::format("{}: no parameter \"{}\"", where, name));
    else if (parameters[p].type != Type::Float)
      problems.push_back(fmt::format("{}: the parameter \"{}\" is not a float", where, name));
  };
  auto checkTransition = [&](const AnimatorStateTransition& t, const std::string& where) {
    // Unlike defaultState, an empty destination has no special meaning and is looked up like any
    // other name.
    if (FindState(t.destination) < 0) problems.push_back(fmt::format("{}: no state \"{}\"", where, t.destination));
    // With neither, nothing would decide when the transition fires.
    if (t.conditions.empty() && !t.hasExitTime)
      problems.push_back(fmt::format("{}: a transition needs a condition or an exit time", where));
    for (const AnimatorCondition& c : t.conditions) {
      const int p = FindParameter(c.parameter);
      if (p < 0) {
        problems.push_back(fmt::format("{}: no parameter \"{}\"", where, c.parameter));
        // Without a parameter there is no type to compare, and p is -1, which must not index the
        // list.
        continue;
      }
      const Type type = parameters[p].type;
      const bool flag = type == Type::Bool || type == Type::Trigger;
      // If and IfNot need a Bool or Trigger, the other modes a Float or Int. So Greater on a
      // Trigger is reported (flag is true, fits is false), and so is Equals on a Bool.
      const bool fits = (c.mode == Mode::If || c.mode == Mode::IfNot) ? flag
                        : (c.mode == Mode::Greater || c.mode == Mode::Less) ? !flag
                                                                             : type == Type::Int || type == Type::Float;
      if (!fits)
        problems.push_back(fmt::format("{}: the condition on \"{}\" does not fit the parameter's type", where, c.parameter));
    }
  };
  for (const AnimatorState& s : states) {
    floatParameter(s.speedParameter, "state \"" + s.name + "\" speed");
    floatParameter(s.cycleOffsetParameter, "state \"" + s.name + "\" cycle offset");
    // Transitions are numbered from 0 in list order, so the first one of Idle appears as: state
    // "Idle" transition 0.
    for (size_t i = 0; i < s.transitions.size(); ++i)
      checkTransition(s.transitions[i], fmt::format("state \"{}\" transition {}", s.name, i));
  }
  // These belong to no state, so their index in the controller's own list identifies them.
  for (size_t i = 0; i < anyStateTransitions.size(); ++i)
    checkTransition(anyStateTransitions[i], fmt::format("any-state transition {}", i));
  return problems;
}

}  // namespace engine
