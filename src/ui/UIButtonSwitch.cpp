/*
 * Flips a stored flag on press, raises the matching event list and then publishes the flag on the
 * event bus.
 */
#include "ui/UIButtonSwitch.h"

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/EventBus.h"

namespace game {

GRENADIER_REFLECT(UIButtonSwitch) {
  type.Field("On", &UIButtonSwitch::On).Field("Off", &UIButtonSwitch::Off).Field("state", &UIButtonSwitch::state);
}

void UIButtonSwitch::SetState(bool value) {
  state = value;
  if (state) On.Invoke();
  if (!state) Off.Invoke();
}

void UIButtonSwitch::OnPointerDown(const engine::PointerEventData&) {
  PressFeedback();
  SetState(!state);
  if (eventName.empty()) return;
  // The data goes in before the emit, so a listener that reads it finds the new state.
  runtime().events().SetData(eventName, state);
  runtime().events().Emit(eventName);
}

}  // namespace game
