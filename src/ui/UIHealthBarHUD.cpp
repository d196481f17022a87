/*
 * Shows a bar for a limited time. SetIsShowed sets the flag, clears the timer and drives the fade,
 * while Update adds up scaled time and hides the bar through that same method.
 */
#include "ui/UIHealthBarHUD.h"

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/RectTransform.h"
#include "tween/TweenAlpha.h"

namespace game {

GRENADIER_REFLECT(UIHealthBarHUD) {
  type.Field("showTime", &UIHealthBarHUD::showTime);
}

TweenAlpha* UIHealthBarHUD::Fade() {
  if (!tweenAlpha) tweenAlpha = GetComponent<TweenAlpha>();
  return tweenAlpha.Get();
}

void UIHealthBarHUD::SetIsShowed(bool value) {
  isShowed = value;
  showTimer = 0.f;
  if (TweenAlpha* fade = Fade()) fade->SetState(value);
}

void UIHealthBarHUD::SetWidth(float value) {
  width = value;
  if (auto* rect = GetComponent<engine::RectTransform>())
    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, value);
}

void UIHealthBarHUD::Update() {
  if (!isShowed) return;
  showTimer += runtime().time().deltaTime;
  // With a showTime of 2, a bar shown at 0 s and again at 1.5 s hides just after 3.5 s.
  if (showTimer > showTime) {
    showTimer = 0.f;
    SetIsShowed(false);
  }
}

}  // namespace game
