/*
 * Plays a touch ripple by forcing its alpha and scale tweens in together; a tween that isn't wired
 * is skipped.
 */
#include "ui/UIClickCircle.h"

#include "platform/object/Reflection.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenScale.h"

namespace game {

GRENADIER_REFLECT(UIClickCircle) {
  type.Field("tweenAlpha", &UIClickCircle::tweenAlpha).Field("tweenScale", &UIClickCircle::tweenScale);
}

void UIClickCircle::Show() {
  if (TweenAlpha* alpha = tweenAlpha.Get()) alpha->ForceIn();
  if (TweenScale* scale = tweenScale.Get()) scale->ForceIn();
}

}  // namespace game
