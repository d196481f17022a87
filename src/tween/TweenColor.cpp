/*
 * Tints all the text, text mesh and image components on one object with the same colour. SetState
 * picks between an immediate jump and a transition, and SetValue writes the colour to each target
 * that exists. The completion methods settle the state, fire the events and dismiss the object
 * after out.
 */
#include "tween/TweenColor.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenColor) {
  ReflectValues(type);
  type.Field("activeWhenIn", &TweenColor::activeWhenIn)
      .Field("destroyWhenOut", &TweenColor::destroyWhenOut)
      .Field("disactiveWhenOut", &TweenColor::disactiveWhenOut)
      .Field("ignoreTimeScale", &TweenColor::ignoreTimeScale)
      .Field("ignoreStartState", &TweenColor::ignoreStartState)
      .Operation("Switch", &TweenColor::Switch)
      .Operation("SetValueIn", &TweenColor::SetValueIn)
      .Operation("SetValueOut", &TweenColor::SetValueOut);
  ReflectEvents(type);
}

TweenColor::TweenColor() {
  valueIn = {1.f, 1.f, 1.f, 1.f};
  valueOut = {0.5f, 0.5f, 0.5f, 1.f};
  timeIn = timeOut = 1.f;
  startState = true;
}

void TweenColor::Start() {
  // SetState does not touch this flag, so a state chosen before Start is replaced unless the flag
  // was set separately.
  if (!ignoreStartState) ForceSetState(startState);
}

void TweenColor::SetState(bool value) {
  // Written first because ShowOrJump receives no direction: the state is where it can find which
  // end is wanted.
  state = value;
  if (!tweening::ShowOrJump(*this, activeWhenIn)) return;
  Transition(value, Duration(value), ignoreTimeScale);
}

void TweenColor::Switch() { tweening::Switch(*this); }

engine::Text* TweenColor::TextUI() {
  if (!textUI) textUI = GetComponent<engine::Text>();
  return textUI.Get();
}

engine::TextMesh* TweenColor::Text() {
  if (!text) text = GetComponent<engine::TextMesh>();
  return text.Get();
}

engine::Image* TweenColor::Image() {
  if (!image) image = GetComponent<engine::Image>();
  return image.Get();
}

void TweenColor::SetValue(const engine::Color& value) {
  curValue = value;
  // These are separate checks, not a chain, so one object can have several targets coloured; a
  // missing one is looked up again on each call.
  if (auto* t = TextUI()) t->SetColor(value);
  if (auto* t = Text()) t->SetColor(value);
  if (auto* i = Image()) i->SetColor(value);
}

void TweenColor::OnInComplete() {
  state = true;
  onInComplete.Invoke();
}

void TweenColor::OnOutComplete() {
  state = false;
  tweening::Dismiss(*this, destroyWhenOut, disactiveWhenOut);
  onOutComplete.Invoke();
}

}  // namespace game
