/*
 * Writes an abbreviated amount and passes each change to UICounter, with the two pulses that Awake
 * looks up from the text.
 */
#include "ui/UIResourceCounter.h"

#include "core/TextUtils.h"
#include "platform/object/Reflection.h"
#include "tween/TweenScale.h"
#include "ui/UICounter.h"

namespace game {

GRENADIER_REFLECT(UIResourceCounter) {
  type.Field("text", &UIResourceCounter::text);
}

void UIResourceCounter::Awake() { UICounter::FindPulses(text.Get(), tweenScale_up, tweenScale_Down); }

void UIResourceCounter::SetCount(int value) {
  // Needs the old count, so it comes before the assignment.
  UICounter::Pulse(count, value, tweenScale_up, tweenScale_Down);
  count = value;
  UICounter::Write(text, TextUtils::Parse(value));
}

}  // namespace game
