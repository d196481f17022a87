/*
 * Moves an object by writing its UI rectangle's anchored position or its local position, axis by
 * axis. A state write either starts a transition or sets the end value at once, and both paths
 * reach the object through SetValue. In relative mode the values are offsets from a position
 * captured once.
 */
#include "tween/TweenPosition.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenPosition) {
  ReflectValues(type);
  type.Field("activeWhenIn", &TweenPosition::activeWhenIn)
      .Field("disactiveWhenOut", &TweenPosition::disactiveWhenOut)
      .Field("destroyWhenOut", &TweenPosition::destroyWhenOut)
      .Field("x", &TweenPosition::x)
      .Field("y", &TweenPosition::y)
      .Field("z", &TweenPosition::z)
      .Field("relative", &TweenPosition::relative)
      .Field("ignoreTimeScale", &TweenPosition::ignoreTimeScale)
      .Field("ignoreStartState", &TweenPosition::ignoreStartState)
      .Field("triggerOutWhenInComplete", &TweenPosition::triggerOutWhenInComplete);
  ReflectEvents(type);
}

void TweenPosition::Start() {
  if (!ignoreStartState) ForceSetState(startState);
}

void TweenPosition::SetState(bool value) {
  // Stored before ShowOrJump, which reads state to pick the value that an inactive object jumps
  // to.
  state = value;
  if (!tweening::ShowOrJump(*this, activeWhenIn)) return;
  Transition(value, Duration(value), ignoreTimeScale);
}

engine::RectTransform* TweenPosition::RectTransform() {
  if (!rectTransform) rectTransform = GetComponent<engine::RectTransform>();
  return rectTransform.Get();
}

engine::Vector3 TweenPosition::OriginPos() {
  if (!originPosSetted) {
    engine::RectTransform* rect = RectTransform();
    // SetValue asks for the origin before it writes, so the first relative write does not disturb
    // it. With an origin x of 100 and a value x of 20 the object lands at 120, however often that
    // value is written.
    originPos = rect ? engine::Vector3(rect->AnchoredPosition(), 0.f) : transform().LocalPosition();
    originPosSetted = true;
  }
  return originPos;
}

void TweenPosition::SetValue(const engine::Vector3& value) {
  curValue = value;
  const engine::Vector3 origin = relative ? OriginPos() : engine::Vector3(0.f);
  if (engine::RectTransform* rect = RectTransform()) {
    // The current position is read again on each write, so an axis that is switched off keeps
    // whatever other code has given it.
    rect->SetAnchoredPosition(tweening::Masked(rect->AnchoredPosition(), engine::Vector2(value),
                                               engine::Vector2(origin), glm::bvec2(x, y)));
  } else {
    transform().SetLocalPosition(tweening::Masked(transform().LocalPosition(), value, origin, glm::bvec3(x, y, z)));
  }
}

void TweenPosition::OnInComplete() {
  state = true;
  onInComplete.Invoke();
  if (triggerOutWhenInComplete) Out();
}

void TweenPosition::OnOutComplete() {
  state = false;
  onOutComplete.Invoke();
  // Comes after the event, so listeners run before the object is deactivated or marked for
  // destruction.
  tweening::Dismiss(*this, destroyWhenOut, disactiveWhenOut);
}

}  // namespace game
