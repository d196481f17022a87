#pragma once

#include "platform/object/Component.h"
#include "platform/object/EventList.h"
#include "platform/tween/Tween.h"
#include "tween/TweenProtocol.h"

namespace game {

// What the in/out members with a tweened value share: the in and out values with their durations,
// easings and delays, the start state, the completion events and the logical state, and the
// operations that behave alike in all of them.
//
// Derived provides SetState (its State write: the guard, activation and transition rules differ),
// SetValue (how it applies a value), OnInComplete and OnOutComplete. Base is engine::Component, or
// Tweenable for the members callers hold by that base.
template <class Derived, class V, class Base = engine::Component>
class TweenCore : public Base {
 public:
  V valueIn{};
  V valueOut{};
  float timeIn = 0.f;
  float timeOut = 0.f;
  engine::Ease easeIn = engine::Ease::OutCubic;
  engine::Ease easeOut = engine::Ease::OutCubic;
  float delayIn = 0.f;
  float delayOut = 0.f;
  bool startState = false;
  engine::EventList onInComplete;
  engine::EventList onOutComplete;
  bool state = false;

  bool State() const { return state; }
  // The full transition to in, from the out value; nothing when already in.
  void In() { tweening::In(self()); }
  void Out() { tweening::Out(self()); }
  // Jump to the other end, then the full transition, whatever the state.
  void ForceIn() { tweening::ForceIn(self()); }
  void ForceOut() { tweening::ForceOut(self()); }
  // Sets the state and applies its value at once; a running transition keeps running.
  void ForceSetState(bool value) { tweening::ForceSetState(self(), value); }
  V CurValue() const { return curValue; }

 protected:
  // Replaces the running transition with the one toward `in`, with that state's value, easing and delay.
  void Transition(bool in, float duration, bool ignoreTimeScale) {
    tween.Kill();
    tween = tweening::Play(self(), in ? valueIn : valueOut, duration, in ? easeIn : easeOut, in ? delayIn : delayOut,
                           ignoreTimeScale, in);
  }
  // The duration of the transition toward `in`: the state's time, or what its external function says.
  float Duration(bool in, const tweening::ExternalTime& externalIn = {},
                 const tweening::ExternalTime& externalOut = {}) const {
    return in ? tweening::DurationOf(externalIn, timeIn) : tweening::DurationOf(externalOut, timeOut);
  }

  // The shared designer fields and operations, for Derived's reflection table.
  template <class C>
  static void ReflectValues(engine::TypeBuilder<C>& type) {
    type.template Field<V>("valueIn", &C::valueIn)
        .template Field<V>("valueOut", &C::valueOut)
        .template Field<float>("timeIn", &C::timeIn)
        .template Field<float>("timeOut", &C::timeOut)
        .template Field<engine::Ease>("easeIn", &C::easeIn)
        .template Field<engine::Ease>("easeOut", &C::easeOut)
        .template Field<float>("delayIn", &C::delayIn)
        .template Field<float>("delayOut", &C::delayOut)
        .template Field<bool>("startState", &C::startState);
  }
  template <class C>
  static void ReflectEvents(engine::TypeBuilder<C>& type) {
    type.template Field<engine::EventList>("onInComplete", &C::onInComplete)
        .template Field<engine::EventList>("onOutComplete", &C::onOutComplete)
        .template Field<bool>("state", &C::state)
        .Operation("In", &C::In)
        .Operation("Out", &C::Out)
        .Operation("ForceIn", &C::ForceIn)
        .Operation("ForceOut", &C::ForceOut);
  }

  V curValue{};
  engine::Tween tween;

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace game
