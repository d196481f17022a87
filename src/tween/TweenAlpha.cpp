/*
 * Fades one of four possible alpha targets. Awake looks the targets up once and records an origin
 * alpha, Start applies the start state, and SetState runs transitions whose values SetValue
 * writes. Completing the way in can start the way out by itself, which gives a single pulse.
 */
#include "tween/TweenAlpha.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenAlpha) {
  ReflectValues(type);
  type.Field("multiplier", &TweenAlpha::multiplier)
      .Field("activeWhenIn", &TweenAlpha::activeWhenIn)
      .Field("disactiveWhenOut", &TweenAlpha::disactiveWhenOut)
      .Field("destroyWhenOut", &TweenAlpha::destroyWhenOut)
      .Field("ignoreTimeScale", &TweenAlpha::ignoreTimeScale)
      .Field("triggerOutWhenInComplete", &TweenAlpha::triggerOutWhenInComplete)
      .Operation("Switch", &TweenAlpha::Switch);
  ReflectEvents(type);
}

TweenAlpha::TweenAlpha() {
  valueIn = 1.f;
  valueOut = 0.f;
  timeIn = timeOut = 1.f;
  startState = true;
}

void TweenAlpha::Awake() {
  canvasGroup = GetComponent<engine::CanvasGroup>();
  image = GetComponent<engine::Image>();
  spriteRenderer = GetComponent<engine::SpriteRenderer>();
  text = GetComponent<engine::Text>();
  // The last target present gives the origin, although SetValue writes the first.
  if (canvasGroup) originValue = canvasGroup->Alpha();
  if (image) originValue = image->GetColor().a;
  if (spriteRenderer) originValue = spriteRenderer->GetColor().a;
  if (text) originValue = text->GetColor().a;
}

// Unconditional: a state chosen before Start is replaced by startState.
void TweenAlpha::Start() { ForceSetState(startState); }

void TweenAlpha::SetState(bool value) {
  if (value == state) return;
  state = value;
  tween.Kill();
  // Only the way in activates the object here, unlike FloatTween, which does so in both
  // directions.
  if (value && activeWhenIn) gameObject().SetActive(true);
  Transition(value, Duration(value), ignoreTimeScale);
}

void TweenAlpha::Switch() { tweening::Switch(*this); }

void TweenAlpha::SetValue(float value) {
  curValue = value;
  // With multiplier set, value 0.5 and an origin of 0.8 give alpha 0.4.
  const float alpha = multiplier ? value * originValue : value;
  // Replaces the alpha alone, so the target keeps whatever red, green and blue it has at that
  // moment.
  auto withAlpha = [alpha](engine::Color c) {
    c.a = alpha;
    return c;
  };
  if (auto* g = canvasGroup.Get()) g->SetAlpha(alpha);
  else if (auto* i = image.Get()) i->SetColor(withAlpha(i->GetColor()));
  else if (auto* s = spriteRenderer.Get()) s->SetColor(withAlpha(s->GetColor()));
  else if (auto* t = text.Get()) t->SetColor(withAlpha(t->GetColor()));
}

void TweenAlpha::OnInComplete() {
  state = true;
  onInComplete.Invoke();
  if (triggerOutWhenInComplete) Out();
}

void TweenAlpha::OnOutComplete() {
  state = false;
  // Dismiss comes before the event, so listeners run after the destroy and deactivate flags have
  // been handed over.
  tweening::Dismiss(*this, destroyWhenOut, disactiveWhenOut);
  onOutComplete.Invoke();
}

}  // namespace game
