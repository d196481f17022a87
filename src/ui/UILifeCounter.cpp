/*
 * Shows a life count as plain digits and leaves the icon's pulse to UICounter.
 */
#include "ui/UILifeCounter.h"

#include <string>

#include "platform/object/Reflection.h"
#include "tween/TweenScale.h"
#include "ui/UICounter.h"

namespace game {

GRENADIER_REFLECT(UILifeCounter) {
  type.Field("text", &UILifeCounter::text).Field("icon", &UILifeCounter::icon);
}

void UILifeCounter::SetCount(int value) {
  // The pulse is given the old count, so it comes before the assignment.
  UICounter::Pulse(count, value, nullptr, icon);
  count = value;
  UICounter::Write(text, std::to_string(value));
}

}  // namespace game
