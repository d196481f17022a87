/*
 * Animates an outline's width and ties the outline's enabled flag to the transitions. SetState
 * enables the outline and starts the tween, SetValue writes the width, and completing the way out
 * can disable the outline or deactivate the object.
 */
#include "tween/TweenOutlineWidth.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenOutlineWidth) {
  ReflectValues(type);
  type.Field("enableWhenIn", &TweenOutlineWidth::enableWhenIn)
      .Field("disableWhenOut", &TweenOutlineWidth::disableWhenOut)
      .Field("disactiveWhenOut", &TweenOutlineWidth::disactiveWhenOut)
      .Field("triggerOutWhenInComplete", &TweenOutlineWidth::triggerOutWhenInComplete);
  ReflectEvents(type);
}

TweenOutlineWidth::TweenOutlineWidth() {
  valueIn = 1.f;
  valueOut = 0.f;
}

void TweenOutlineWidth::Start() {
  if (!ignoreStartState) ForceSetState(startState);
}

void TweenOutlineWidth::SetState(bool value) {
  ignoreStartState = true;
  if (value == state) return;
  state = value;
  // Applies to out as well, since the outline has to be visible while its width shrinks.
  if (enableWhenIn)
    if (engine::Outline* o = Outline()) o->SetEnabled(true);
  // Game time: an outline freezes with the game.
  Transition(value, Duration(value, externalTimeIn, externalTimeOut), false);
}

engine::Outline* TweenOutlineWidth::Outline() {
  if (!outline) outline = GetComponent<engine::Outline>();
  return outline.Get();
}

float TweenOutlineWidth::OriginValue() {
  engine::Outline* o = Outline();
  // SetValue neither uses nor latches this origin, so a first call made after a width was written
  // returns that written width.
  if (!originValueSetted && o) {
    originValue = o->OutlineWidth();
    originValueSetted = true;
  }
  return originValue;
}

void TweenOutlineWidth::SetValue(float value) {
  curValue = value;
  if (engine::Outline* o = Outline()) o->SetOutlineWidth(value);
}

void TweenOutlineWidth::OnInComplete() {
  state = true;
  // The way out starts before the listeners run, the reverse of TweenIntensity, so a listener can
  // find the state already changed.
  if (triggerOutWhenInComplete) Out();
  onInComplete.Invoke();
}

void TweenOutlineWidth::OnOutComplete() {
  state = false;
  // Listeners run while the outline and the object have not yet been switched off here.
  onOutComplete.Invoke();
  if (disableWhenOut)
    if (engine::Outline* o = Outline()) o->SetEnabled(false);
  if (disactiveWhenOut) gameObject().SetActive(false);
}

}  // namespace game
