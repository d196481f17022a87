/*
 * Sums collected amounts into one tip that stays until none has arrived for stayTime. Add raises
 * the total and clears the timer; Update runs the timer, then sends the tip out and resets the
 * total.
 */
#include "ui/UIItemCollectTip.h"

#include <string>

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenScale.h"

namespace game {

GRENADIER_REFLECT(UIItemCollectTip) {
  type.Field("tweenAlpha", &UIItemCollectTip::tweenAlpha)
      .Field("tweenScale", &UIItemCollectTip::tweenScale)
      .Field("text", &UIItemCollectTip::text)
      .Field("text_tweenScale", &UIItemCollectTip::text_tweenScale)
      .Field("stayTime", &UIItemCollectTip::stayTime);
}

void UIItemCollectTip::Add(int amount) {
  if (amount <= 0) return;
  // Only the first amount of a run opens the tip: 3 and then 2 within stayTime shows +3, then +5
  // with just the text pulsing.
  if (count == 0) {
    if (TweenAlpha* alpha = tweenAlpha.Get()) alpha->ForceIn();
    if (TweenScale* scale = tweenScale.Get()) scale->ForceIn();
  }
  count += amount;
  stayTimer = 0.f;
  if (engine::Text* label = text.Get()) label->SetText("+" + std::to_string(count));
  if (TweenScale* pulse = text_tweenScale.Get()) pulse->ForceIn();
}

void UIItemCollectTip::Update() {
  // Idle once hidden; a timer that lands exactly on stayTime still goes on to hide the tip.
  if (count == 0 && stayTimer > stayTime) return;
  stayTimer += runtime().time().deltaTime;
  if (stayTimer <= stayTime) return;
  if (TweenAlpha* alpha = tweenAlpha.Get()) alpha->Out();
  if (TweenScale* scale = tweenScale.Get()) scale->Out();
  // Zero with the timer past stayTime marks the tip as hidden, so Update goes idle and the next
  // Add opens it afresh.
  count = 0;
}

}  // namespace game
