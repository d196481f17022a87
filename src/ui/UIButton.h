#pragma once

#include <string>

#include "audio/AudioData.h"
#include "platform/input/Input.h"
#include "platform/object/Component.h"
#include "platform/object/EventList.h"
#include "platform/services/Haptics.h"
#include "platform/ui/PointerEventData.h"

namespace game {

// Turns the event system's pointer events on its element into designer-wired event lists, with a
// haptic pulse and a click sound on press and an optional event-bus event on click.
class UIButton : public engine::Component,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IMoveHandler {
  GRENADIER_OBJECT(UIButton, engine::Component)

 public:
  engine::EventList PointerEnter;
  engine::EventList PointerExit;
  engine::EventList PointerDown;
  engine::EventList PointerUp;
  engine::EventList PointerClick;
  engine::EventList PointerClickDouble;  // on a click whose click count is exactly 2
  engine::EventList PointerMove;         // on a navigation move
  std::string eventName;                 // emitted on click; empty for none
  engine::Ref<AudioData> audioClick;
  engine::HapticKind hapticType = engine::HapticKind::None;
  engine::KeyCode altKey = engine::KeyCode::None;  // a binding for designers; not read here

  void OnPointerEnter(const engine::PointerEventData& eventData) override;
  void OnPointerExit(const engine::PointerEventData& eventData) override;
  void OnPointerDown(const engine::PointerEventData& eventData) override;
  void OnPointerUp(const engine::PointerEventData& eventData) override;
  void OnPointerClick(const engine::PointerEventData& eventData) override;
  void OnMove(const engine::AxisEventData& eventData) override;

  // The haptic manager's pulse; a game without the manager's template only logs it, so a press still
  // does the rest of its work.
  static void TriggerHaptic(engine::HapticKind kind);

 protected:
  // Haptic pulse, click sound, then PointerDown.
  void PressFeedback();
};

}  // namespace game
