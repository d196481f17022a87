/*
 * Resizes a UI rectangle, by default between 50 by 50 (out) and 100 by 100 (in), writing each
 * enabled axis of its sizeDelta. Start applies the start state unless a state was written earlier,
 * and transition steps run through SetValue. On completion the state is settled and the event
 * fired, before the object chains into Out or is dismissed.
 */
#include "tween/TweenSize.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenSize) {
  ReflectValues(type);
  type.Field("activeWhenIn", &TweenSize::activeWhenIn)
      .Field("disactiveWhenOut", &TweenSize::disactiveWhenOut)
      .Field("destroyWhenOut", &TweenSize::destroyWhenOut)
      .Field("x", &TweenSize::x)
      .Field("y", &TweenSize::y)
      .Field("relative", &TweenSize::relative)
      .Field("ignoreTimeScale", &TweenSize::ignoreTimeScale)
      .Field("triggerOutWhenInComplete", &TweenSize::triggerOutWhenInComplete);
  ReflectEvents(type);
}

TweenSize::TweenSize() {
  valueIn = {100.f, 100.f};
  valueOut = {50.f, 50.f};
}

void TweenSize::Start() {
  if (!ignoreStartState) ForceSetState(startState);
}

void TweenSize::SetState(bool value) {
  // Set ahead of the equality check, so a write before Start counts as a choice even when it
  // matches the current state and starts no transition.
  ignoreStartState = true;
  if (value == state) return;
  if (activeWhenIn) gameObject().SetActive(true);
  state = value;
  Transition(value, Duration(value), ignoreTimeScale);
}

engine::RectTransform* TweenSize::RectTransform() {
  if (!rectTransform) rectTransform = GetComponent<engine::RectTransform>();
  return rectTransform.Get();
}

engine::Vector3 TweenSize::OriginValue() {
  engine::RectTransform* rect = RectTransform();
  // Without a rectangle the origin is not marked as captured, so one added later is still
  // measured; until then the result is zero.
  if (!originValueSet && rect) {
    originValue = engine::Vector3(rect->SizeDelta(), 0.f);
    originValueSet = true;
  }
  return originValue;
}

void TweenSize::SetValue(const engine::Vector3& value) {
  curValue = engine::Vector2(value);
  engine::RectTransform* rect = RectTransform();
  // curValue is already updated at this point, so the tween's value moves on even with no
  // rectangle to resize.
  if (!rect) return;
  const engine::Vector2 origin = relative ? engine::Vector2(OriginValue()) : engine::Vector2(0.f);
  rect->SetSizeDelta(tweening::Masked(rect->SizeDelta(), curValue, origin, glm::bvec2(x, y)));
}

void TweenSize::OnInComplete() {
  state = true;
  onInComplete.Invoke();
  if (triggerOutWhenInComplete) Out();
}

void TweenSize::OnOutComplete() {
  state = false;
  onOutComplete.Invoke();
  tweening::Dismiss(*this, destroyWhenOut, disactiveWhenOut);
}

}  // namespace game
