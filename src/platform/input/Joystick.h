#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/render/Screen.h"

namespace engine {

// A floating on-screen joystick. A pointer that goes down inside `activeArea` (fractions of the
// screen, origin at the bottom left) takes the stick and sets its origin there; dragging gives the
// offset from the origin, clamped to `radius` screen pixels, as Horizontal() and Vertical() in -1..1
// (a length below `deadZone` reads as 0); lifting it returns the stick to 0. Other pointers are ignored
// while one holds the stick. Reads runtime().input(), so it sees the frame's pointer snapshot.
class Joystick : public Component {
  GRENADIER_OBJECT(Joystick, Component)

 public:
  float Horizontal() const;
  float Vertical() const;
  Vector2 Direction() const;
  // Whether a pointer holds the stick, and where (screen pixels).
  bool IsPressed() const;
  Vector2 Origin() const { return origin_; }
  // The stick's knob: the origin plus the clamped offset.
  Vector2 HandlePosition() const;

  void Update() override;
  void OnDisable() override;

  float radius = 120.f;
  float deadZone = 0.f;
  Rect activeArea{0.f, 0.f, 1.f, 1.f};

 private:
  // Reads each input snapshot once, whichever comes first: Update or a query.
  void Refresh() const;
  Vector2 Offset() const;

  mutable long long refreshedSnapshot_ = -1;
  mutable int pointerId_ = -1;
  mutable Vector2 origin_{0.f};
  mutable Vector2 current_{0.f};
};

}  // namespace engine
