#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/input/Input.h"
#include "platform/object/Component.h"
#include "platform/ui/PointerEventData.h"

namespace engine {

class Canvas;
class RectTransform;

// Turns the frame's pointers into UI events, the same way for a finger, the mouse, a test and the
// autopilot: whoever queues pointer input on runtime().input() presses what lies under it.
//
// Each pointer hits the top-most element that takes raycasts: an active Graphic with raycastTarget
// whose rectangle holds the point, on the top-most canvas, last in drawing order (later siblings and
// children over earlier ones), outside any CanvasGroup that does not block raycasts. Events go to the
// nearest object, from the hit up through its parents, that handles them:
// - enter and exit as the object under a pointer changes (a lifted pointer leaves everything);
// - down on press; drag while it is held and moves; up on release, to the handler found at press;
// - click on release when the pointer is still over the object that took the press; presses on the
//   same object, each within `clickInterval` seconds of real time of the one before, count 2, 3, ...
// - navigation moves (arrow keys, or Move) to the selected object, which is the one last pressed.
//
// Handlers may destroy, deactivate or reparent anything: targets are held by Ref and re-checked
// before each call. The most recently enabled event system is the current one; it processes each
// input snapshot once, in its Update.
class EventSystem : public Component {
  GRENADIER_OBJECT(EventSystem, Component)

 public:
  float clickInterval = 0.3f;
  bool sendNavigationEvents = true;

  static EventSystem* current();

  // What lies under a screen point, top-most first.
  std::vector<GameObject*> RaycastAll(const Vector2& screenPosition) const;
  GameObject* Raycast(const Vector2& screenPosition) const;
  // The screen pixel at a rectangle's centre, for drivers that tap elements.
  static Vector2 ScreenCenterOf(const RectTransform& rect);

  GameObject* CurrentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(GameObject* object) { selected_ = object; }
  // Sends a navigation move to the selected object.
  void Move(MoveDirection direction);
  // Whether a held pointer is over a UI element.
  bool IsPointerOverGameObject(int pointerId) const;

  // Handles this frame's input snapshot (once; Update calls it).
  void Process();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Pointer {
    PointerEventData data;
    Ref<GameObject> down, up, click, drag;
    bool seen = false;
  };

  Pointer& PointerFor(int id);
  void Press(Pointer& pointer);
  void Release(Pointer& pointer, bool completed);
  void Hover(Pointer& pointer, GameObject* hit);
  // RaycastAll into hits (cleared first).
  void RaycastInto(const Vector2& screenPosition, std::vector<GameObject*>& hits) const;

  std::vector<Pointer> pointers_;
  Ref<GameObject> lastPress_;
  double lastPressTime_ = -1e9;
  int clickCount_ = 0;
  Ref<GameObject> selected_;
  long long processedSnapshot_ = -1;
  // Reused by every frame's hit tests and input pass, so a steady frame allocates nothing. Neither
  // is in use while game code runs.
  mutable std::vector<Canvas*> canvases_;
  mutable std::vector<GameObject*> hits_;
  std::vector<Touch> touches_;
};

}  // namespace engine
