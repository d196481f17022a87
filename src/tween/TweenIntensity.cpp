/*
 * Fades a light between two intensities, either absolute or scaled by the light's own. Start
 * applies the start state, SetState runs the transitions, and SetValue writes the intensity after
 * finding the light through Light. Completion settles the state and can launch the way out
 * directly after the way in.
 */
#include "tween/TweenIntensity.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenIntensity) {
  ReflectValues(type);
  type.Field("multiplier", &TweenIntensity::multiplier)
      .Field("activeWhenIn", &TweenIntensity::activeWhenIn)
      .Field("destroyWhenOut", &TweenIntensity::destroyWhenOut)
      .Field("disactiveWhenOut", &TweenIntensity::disactiveWhenOut)
      .Field("ignoreTimeScale", &TweenIntensity::ignoreTimeScale)
      .Field("triggerOutWhenInComplete", &TweenIntensity::triggerOutWhenInComplete)
      .Operation("Switch", &TweenIntensity::Switch)
      .Operation("SetValueIn", &TweenIntensity::SetValueIn)
      .Operation("SetValueOut", &TweenIntensity::SetValueOut);
  ReflectEvents(type);
}

TweenIntensity::TweenIntensity() {
  valueIn = 1.f;
  valueOut = 0.f;
  timeIn = timeOut = 1.f;
  startState = true;
}

void TweenIntensity::Start() { ForceSetState(startState); }

void TweenIntensity::SetState(bool value) {
  if (value == state) return;
  // Not limited to the way in: a change to out also activates the object.
  if (activeWhenIn) gameObject().SetActive(true);
  state = value;
  Transition(value, Duration(value), ignoreTimeScale);
}

void TweenIntensity::Switch() { tweening::Switch(*this); }

engine::Light* TweenIntensity::Light() {
  if (!light) light = GetComponent<engine::Light>();
  return light.Get();
}

float TweenIntensity::OriginValue() {
  engine::Light* l = Light();
  // The origin is latched only once a light exists; before that the result is 0 and later calls
  // retry.
  if (!originValueSetted && l) {
    originValue = l->Intensity();
    originValueSetted = true;
  }
  return originValue;
}

void TweenIntensity::SetValue(float value) {
  curValue = value;
  engine::Light* l = Light();
  if (!l) return;
  // The origin is read before the write, so the first scaled value cannot alter it: origin 3 and
  // value 0.5 give 1.5. Without multiplier, SetValue does not latch an origin.
  l->SetIntensity(multiplier ? value * OriginValue() : value);
}

void TweenIntensity::OnInComplete() {
  state = true;
  onInComplete.Invoke();
  // Listeners have run by the time the way out starts.
  if (triggerOutWhenInComplete) Out();
}

void TweenIntensity::OnOutComplete() {
  state = false;
  tweening::Dismiss(*this, destroyWhenOut, disactiveWhenOut);
  onOutComplete.Invoke();
}

}  // namespace game
