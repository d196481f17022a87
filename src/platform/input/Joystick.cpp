#include "platform/input/Joystick.h"

#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(Joystick) {
  type.Field("radius", &Joystick::radius).Field("deadZone", &Joystick::deadZone).Field("activeArea", &Joystick::activeArea);
}

void Joystick::Update() { Refresh(); }

void Joystick::OnDisable() {
  pointerId_ = -1;
  current_ = origin_;
}

void Joystick::Refresh() const {
  const Input& input = runtime().input();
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
  if (pointerId_ < 0) {
    const Screen& screen = runtime().screen();
    const Rect area{activeArea.x * screen.Width(), activeArea.y * screen.Height(), activeArea.width * screen.Width(),
                    activeArea.height * screen.Height()};
    for (const Touch& t : input.Touches())
      if (t.phase == TouchPhase::Began && area.Contains(t.position)) {
        pointerId_ = t.fingerId;
        origin_ = current_ = t.position;
        break;
      }
  }
}

bool Joystick::IsPressed() const {
  Refresh();
  return pointerId_ >= 0;
}

Vector2 Joystick::Offset() const {
  Refresh();
  if (pointerId_ < 0 || radius <= 0.f) return Vector2(0.f);
  Vector2 offset = current_ - origin_;
  const float length = glm::length(offset);
  if (length > radius) offset *= radius / length;
  return offset;
}

Vector2 Joystick::Direction() const {
  if (radius <= 0.f) return Vector2(0.f);
  const Vector2 direction = Offset() / radius;
  return glm::length(direction) < deadZone ? Vector2(0.f) : direction;
}

float Joystick::Horizontal() const { return Direction().x; }
float Joystick::Vertical() const { return Direction().y; }
Vector2 Joystick::HandlePosition() const { return origin_ + Offset(); }

}  // namespace engine
