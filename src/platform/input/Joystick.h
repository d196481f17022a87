#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/render/Screen.h"
#include "platform/ui/PointerEventData.h"

namespace engine {

// A floating on-screen joystick. A pointer that goes down on it takes the stick and sets its origin
// there; dragging gives the offset from the origin, clamped to `radius`, as Direction() (length at
// most 1; below `deadZone` it reads as 0); lifting it returns the stick to 0. Other pointers are
// ignored while one holds the stick.
//
// On a UI object (one with a RectTransform) the joystick is an area of the canvas: it takes pointers
// through the event system, so elements drawn over it keep theirs, and `radius` is in canvas units.
// Elsewhere it reads the frame's pointers itself: one going down inside `activeArea` (fractions of the
// screen, origin at the bottom left) takes it, and `radius` is in screen pixels.
//
// SetDirection steers it directly (tests, the autopilot) until ClearDirection or a pointer takes it.
class Joystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
  GRENADIER_OBJECT(Joystick, Component)

 public:
  float Horizontal() const;
  float Vertical() const;
  Vector2 Direction() const;
  // Whether a pointer holds the stick, and where (screen pixels).
  bool IsPressed() const;
  Vector2 Origin() const { return origin_; }
  // The stick's knob: the origin plus the clamped offset (screen pixels).
  Vector2 HandlePosition() const;

  // Clamped to length 1; a NaN component reads as 0.
  void SetDirection(const Vector2& direction);
  void ClearDirection() { hasOverride_ = false; }

  void Update() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& eventData) override;
  void OnDrag(const PointerEventData& eventData) override;
  void OnPointerUp(const PointerEventData& eventData) override;

  float radius = 120.f;
  float deadZone = 0.f;
  Rect activeArea{0.f, 0.f, 1.f, 1.f};

 private:
  bool OnCanvas() const;
  // The radius in screen pixels.
  float RadiusPixels() const;
  // Reads each input snapshot once, whichever comes first: Update or a query (screen mode only).
  void Refresh() const;
  Vector2 Offset() const;

  mutable long long refreshedSnapshot_ = -1;
  mutable int pointerId_ = -1;
  mutable Vector2 origin_{0.f};
  mutable Vector2 current_{0.f};
  Vector2 override_{0.f};
  bool hasOverride_ = false;
};

}  // namespace engine
