/*
 * Moves one shared circle to the pressed point and replays it. A press goes from screen pixels to
 * canvas units to the area's local space, and the haptic pulse follows whether or not a circle was
 * shown.
 */
#include "ui/UIClickCircleArea.h"

#include <cmath>

#include "platform/object/Reflection.h"
#include "platform/ui/Canvas.h"
#include "ui/UIButton.h"
#include "ui/UIClickCircle.h"

namespace game {

GRENADIER_REFLECT(UIClickCircleArea) {
  type.Field("clickCircle", &UIClickCircleArea::clickCircle).Field("hapticType", &UIClickCircleArea::hapticType);
}

void UIClickCircleArea::Start() { rectTransform = GetComponent<engine::RectTransform>(); }

void UIClickCircleArea::OnPointerDown(const engine::PointerEventData& eventData) {
  // Looks again while the reference is empty, so a press does not depend on Start having filled
  // it.
  if (!rectTransform) rectTransform = GetComponent<engine::RectTransform>();
  const engine::RectTransform* area = rectTransform.Get();
  UIClickCircle* circle = clickCircle.Get();
  if (area && circle) {
    // The canvas is a screen overlay: screen pixels map to canvas units by its scale alone.
    const engine::Canvas* canvas = area->RootCanvas();
    const engine::Vector2 canvasPoint = canvas ? canvas->ScreenToCanvas(eventData.position) : eventData.position;
    const engine::Vector2 local = area->CanvasToLocalPoint(canvasPoint);
    // A NaN or infinite coordinate must not reach the transform; the circle then replays where it
    // already is.
    if (std::isfinite(local.x) && std::isfinite(local.y)) {
      if (auto* rect = circle->GetComponent<engine::RectTransform>()) rect->SetLocalPivotPosition(local);
      else circle->transform().SetLocalPosition({local, 0.f});
    }
    circle->Show();
  }
  UIButton::TriggerHaptic(hapticType);
}

}  // namespace game
