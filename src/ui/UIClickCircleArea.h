#pragma once

#include "platform/object/Component.h"
#include "platform/services/Haptics.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

namespace game {

class UIClickCircle;

// Shows its one click circle wherever the area is pressed (a new press restarts it at the new place),
// with a haptic pulse.
class UIClickCircleArea : public engine::Component, public engine::IPointerDownHandler {
  GRENADIER_OBJECT(UIClickCircleArea, engine::Component)

 public:
  engine::Ref<UIClickCircle> clickCircle;  // a child of the area
  engine::HapticKind hapticType = engine::HapticKind::Selection;

  void Start() override;
  void OnPointerDown(const engine::PointerEventData& eventData) override;

 private:
  engine::Ref<engine::RectTransform> rectTransform;
};

}  // namespace game
