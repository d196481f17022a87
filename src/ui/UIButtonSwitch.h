#pragma once

#include "ui/UIButton.h"

namespace game {

// A button with an on/off state that flips on every press. A press with an eventName stores the new
// state as the bus's data for that event and emits it; the click emits it once more, as for a button.
class UIButtonSwitch : public UIButton {
  GRENADIER_OBJECT(UIButtonSwitch, UIButton)

 public:
  engine::EventList On;
  engine::EventList Off;

  bool State() const { return state; }
  // Raises On for true - and Off as well if an On listener turned it off meanwhile - or Off for false.
  void SetState(bool value);

  void OnPointerDown(const engine::PointerEventData& eventData) override;

 private:
  bool state = false;
};

}  // namespace game
