/*
 * Turns one pointer's drag into a direction of length at most 1. With a RectTransform the pointer
 * handlers feed it; without one, Refresh polls Input's touches. Both routes share pointerId_,
 * which is -1 when idle, and the origin and current positions that Offset and Direction work from.
 * SetDirection supplies a direction for use while no pointer is held.
 */
#include "platform/input/Joystick.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace engine {

GRENADIER_REFLECT(Joystick) {
  type.Field("radius", &Joystick::radius).Field("deadZone", &Joystick::deadZone).Field("activeArea", &Joystick::activeArea);
}

void Joystick::Update() { Refresh(); }

void Joystick::OnDisable() {
  pointerId_ = -1;
  current_ = origin_;
}

bool Joystick::OnCanvas() const { return GetComponent<RectTransform>() != nullptr; }

// Scales radius by the root canvas: 100 at a scale factor of 1.5 is 150 pixels. Without a canvas,
// radius is taken as pixels.
float Joystick::RadiusPixels() const {
  const auto* rect = GetComponent<RectTransform>();
  const Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
  return canvas ? radius * canvas->ScaleFactor() : radius;
}

void Joystick::Refresh() const {
  if (OnCanvas()) return;  // the event system brings the pointers
  const Input& input = runtime().input();
  // One poll per input snapshot: the queries call Refresh too, so they see current touches even
  // before Update has run, and repeats cost nothing.
  if (input.SnapshotSerial() == refreshedSnapshot_) return;
  refreshedSnapshot_ = input.SnapshotSerial();
  if (!IsActiveAndEnabled()) {
    pointerId_ = -1;
    return;
  }
  if (pointerId_ >= 0) {
    bool held = false;
    for (const Touch& t : input.Touches())
      if (t.fingerId == pointerId_ && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
        current_ = t.position;
        held = true;
      }
    if (!held) pointerId_ = -1;
  }
  // Also reached when the held pointer was lost just above, so a new touch can take over in the
  // same frame.
  if (pointerId_ < 0) {
    const Screen& screen = runtime().screen();
    // activeArea is in fractions of the screen: a width of 0.5 on 1920 pixels covers 960. Only
    // touches that begin inside count, so a finger sliding in is ignored.
    const Rect area{activeArea.x * screen.Width(), activeArea.y * screen.Height(), activeArea.width * screen.Width(),
                    activeArea.height * screen.Height()};
    for (const Touch& t : input.Touches())
      if (t.phase == TouchPhase::Began && area.Contains(t.position)) {
        pointerId_ = t.fingerId;
        origin_ = current_ = t.position;
        const_cast<Joystick*>(this)->hasOverride_ = false;
        break;
      }
  }
}

void Joystick::OnPointerDown(const PointerEventData& eventData) {
  // The first pointer keeps the stick until it is lifted; further ones are ignored.
  if (pointerId_ >= 0) return;
  pointerId_ = eventData.pointerId;
  origin_ = current_ = eventData.position;
  hasOverride_ = false;
}

void Joystick::OnDrag(const PointerEventData& eventData) {
  if (eventData.pointerId == pointerId_) current_ = eventData.position;
}

void Joystick::OnPointerUp(const PointerEventData& eventData) {
  if (eventData.pointerId != pointerId_) return;
  pointerId_ = -1;
  current_ = origin_;
}

void Joystick::SetDirection(const Vector2& direction) {
  // Non-finite components become 0, and longer vectors are cut to length 1: (3, 4) becomes (0.6,
  // 0.8).
  Vector2 d(std::isfinite(direction.x) ? direction.x : 0.f, std::isfinite(direction.y) ? direction.y : 0.f);
  const float length = glm::length(d);
  if (length > 1.f) d /= length;
  override_ = d;
  hasOverride_ = true;
}

bool Joystick::IsPressed() const {
  Refresh();
  return pointerId_ >= 0;
}

Vector2 Joystick::Offset() const {
  Refresh();
  const float r = RadiusPixels();
  if (pointerId_ < 0 || r <= 0.f) return Vector2(0.f);
  Vector2 offset = current_ - origin_;
  const float length = glm::length(offset);
  // Shortens the drag to the radius but keeps its direction: (300, 0) with r = 150 gives (150, 0).
  if (length > r) offset *= r / length;
  return offset;
}

Vector2 Joystick::Direction() const {
  Refresh();
  Vector2 direction(0.f);
  // A held pointer wins over the override, and a new press clears it. One set during a press takes
  // effect on release.
  if (hasOverride_ && pointerId_ < 0) direction = override_;
  else if (const float r = RadiusPixels(); r > 0.f) direction = Offset() / r;
  // The dead zone applies to the override too. Lengths at or above it pass unscaled.
  return glm::length(direction) < deadZone ? Vector2(0.f) : direction;
}

float Joystick::Horizontal() const { return Direction().x; }
float Joystick::Vertical() const { return Direction().y; }
Vector2 Joystick::HandlePosition() const { return origin_ + Offset(); }

}  // namespace engine
