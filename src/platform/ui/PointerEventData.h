#pragma once

// What the event system hands to the UI's pointer and navigation handlers, and the handler
// interfaces a component implements to receive them.

#include "platform/math/Math.h"
#include "platform/object/Ref.h"

namespace engine {

class GameObject;

// One pointer's event. Positions are screen pixels, origin at the bottom left.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position{0.f};
  Vector2 delta{0.f};          // since the pointer's previous event
  Vector2 pressPosition{0.f};  // where it went down
  // Consecutive presses on the same object, each within the event system's click interval of the
  // one before, count 1, 2, 3, ...
  int clickCount = 0;
  double clickTime = 0.0;      // real time of the press that set clickCount
  Ref<GameObject> pointerPress;  // the object that took the press
  Ref<GameObject> pointerEnter;  // the object under the pointer
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

// A navigation move (directional input) sent to the selected object.
struct AxisEventData {
  MoveDirection moveDir = MoveDirection::None;
  Vector2 moveVector{0.f};
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};
// Moves of a pointer that is held down, sent to the object that took its press.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& eventData) = 0;
};
class IMoveHandler {
 public:
  virtual ~IMoveHandler() = default;
  virtual void OnMove(const AxisEventData& eventData) = 0;
};

}  // namespace engine
