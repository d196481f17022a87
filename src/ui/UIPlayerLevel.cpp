/*
 * Shows a level number as soon as it is set and eases the experience bar towards its target each
 * frame.
 */
#include "ui/UIPlayerLevel.h"

#include <algorithm>
#include <string>

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(UIPlayerLevel) {
  type.Field("textLevel", &UIPlayerLevel::textLevel).Field("fillExp", &UIPlayerLevel::fillExp);
}

void UIPlayerLevel::SetLevel(int value) {
  level = value;
  if (engine::Text* text = textLevel.Get()) text->SetText(std::to_string(value));
}

void UIPlayerLevel::Update() {
  // A frame of 0.02 s closes 5 * 0.02 = 0.1 of the gap: from 0 towards 1 the bar reaches 0.1, then
  // 0.19. The cap of 1 prevents overshoot.
  curExpPercent += (expPercent - curExpPercent) * std::min(1.f, 5.f * runtime().time().deltaTime);
  if (engine::Image* fill = fillExp.Get()) fill->SetFillAmount(curExpPercent);
}

}  // namespace game
