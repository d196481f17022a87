/*
 * Drives one float on a target that subclasses reach through ReadTarget and WriteTarget. SetState
 * starts a transition, SetValue combines a value with the target's origin and writes it, and the
 * completion methods settle the state and fire the events.
 */
#include "tween/FloatTween.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(FloatTween) {
  ReflectValues(type);
  type.Field("activeWhenIn", &FloatTween::activeWhenIn)
      .Field("destroyWhenOut", &FloatTween::destroyWhenOut)
      .Field("disactiveWhenOut", &FloatTween::disactiveWhenOut)
      .Field("relative", &FloatTween::relative)
      .Field("multiplier", &FloatTween::multiplier)
      .Field("ignoreTimeScale", &FloatTween::ignoreTimeScale);
  ReflectEvents(type);
}

FloatTween::FloatTween() {
  valueIn = 1.f;
  valueOut = 0.f;
  timeIn = timeOut = 1.f;
}

void FloatTween::Start() {
  if (!ignoreStartState) ForceSetState(startState);
}

void FloatTween::SetState(bool value) {
  // Set before the equality check, so even a request for the current state keeps a later Start
  // from applying startState.
  ignoreStartState = true;
  if (value == state) return;
  if (activeWhenIn) gameObject().SetActive(true);
  state = value;
  Transition(value, Duration(value, externalTimeIn, externalTimeOut), ignoreTimeScale);
}

float FloatTween::OriginValue() {
  float current = 0.f;
  // Without a target nothing is latched: the result is 0 and the next call tries again.
  if (!originValueSetted && ReadTarget(current)) {
    originValue = current;
    originValueSetted = true;
  }
  return originValue;
}

void FloatTween::SetValue(float value) {
  curValue = value;
  float current = 0.f;
  if (!ReadTarget(current)) return;
  // With origin 0.4 and value 0.5, relative writes 0.9 and multiplier writes 0.2; relative wins
  // when both are set.
  if (relative) WriteTarget(OriginValue() + value);
  else if (multiplier) WriteTarget(OriginValue() * value);
  else WriteTarget(value);
}

void FloatTween::OnInComplete() {
  state = true;
  onInComplete.Invoke();
}

void FloatTween::OnOutComplete() {
  state = false;
  onOutComplete.Invoke();
  tweening::Dismiss(*this, destroyWhenOut, disactiveWhenOut);
}

}  // namespace game
