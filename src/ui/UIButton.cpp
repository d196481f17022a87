/*
 * Turns pointer and move callbacks into the button's own events. A press gives the haptic first,
 * then the click sound, then PointerDown. A click fires PointerClick, then emits the named event
 * on the bus, and fires the double-click event last.
 */
#include "ui/UIButton.h"

#include "core/HapticManager.h"
#include "core/ResourceInstance.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/EventBus.h"

namespace game {

GRENADIER_REFLECT(UIButton) {
  type.Field("PointerEnter", &UIButton::PointerEnter)
      .Field("PointerExit", &UIButton::PointerExit)
      .Field("PointerDown", &UIButton::PointerDown)
      .Field("PointerUp", &UIButton::PointerUp)
      .Field("PointerClick", &UIButton::PointerClick)
      .Field("PointerClickDouble", &UIButton::PointerClickDouble)
      .Field("PointerMove", &UIButton::PointerMove)
      .Field("eventName", &UIButton::eventName)
      .Field("audioClick", &UIButton::audioClick)
      .Field("hapticType", &UIButton::hapticType)
      .Field("altKey", &UIButton::altKey);
}

void UIButton::TriggerHaptic(engine::HapticKind kind) {
  try {
    HapticManager::Instance().Trigger(kind);
  } catch (const MissingResourceError& e) {
    engine::Runtime::Current().log().LogWarning(e.what());
  }
}

void UIButton::PressFeedback() {
  TriggerHaptic(hapticType);
  if (AudioData* audio = audioClick.Get()) audio->Play();
  PointerDown.Invoke();
}

void UIButton::OnPointerEnter(const engine::PointerEventData&) { PointerEnter.Invoke(); }
void UIButton::OnPointerExit(const engine::PointerEventData&) { PointerExit.Invoke(); }
void UIButton::OnPointerDown(const engine::PointerEventData&) { PressFeedback(); }
void UIButton::OnPointerUp(const engine::PointerEventData&) { PointerUp.Invoke(); }
void UIButton::OnMove(const engine::AxisEventData&) { PointerMove.Invoke(); }

void UIButton::OnPointerClick(const engine::PointerEventData& eventData) {
  PointerClick.Invoke();
  // An empty name means that the button emits nothing on the bus.
  if (!eventName.empty()) runtime().events().Emit(eventName);
  // A count of 2 fires this in addition to PointerClick, while a count of 3 fires PointerClick
  // alone.
  if (eventData.clickCount == 2) PointerClickDouble.Invoke();
}

}  // namespace game
