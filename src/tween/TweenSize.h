#pragma once

#include "platform/ui/RectTransform.h"
#include "tween/TweenCore.h"

namespace game {

// Resizes its object's UI rectangle (its sizeDelta). On an object without one it only keeps the value.
class TweenSize : public TweenCore<TweenSize, engine::Vector2> {
  GRENADIER_OBJECT(TweenSize, engine::Component)

 public:
  // Activates the object when any transition starts, in or out.
  bool activeWhenIn = false;
  bool disactiveWhenOut = false;
  bool destroyWhenOut = false;
  bool x = true;
  bool y = true;
  bool relative = false;
  bool ignoreTimeScale = true;
  bool triggerOutWhenInComplete = false;

  TweenSize();
  void Start() override;

  // Also marks the state as chosen, so the start state no longer overrides it.
  void SetState(bool value);
  // Uses x and y.
  void SetValue(const engine::Vector3& value);
  void SetValue(const engine::Vector2& value) { SetValue(engine::Vector3(value, 0.f)); }
  // The size (z 0) when first needed, kept for the component's lifetime.
  engine::Vector3 OriginValue();
  engine::RectTransform* RectTransform();
  float TimeIn() const { return timeIn; }
  void SetTimeIn(float seconds) { timeIn = seconds; }
  float TimeOut() const { return timeOut; }
  void SetTimeOut(float seconds) { timeOut = seconds; }
  void OnInComplete();
  void OnOutComplete();

 private:
  engine::Vector3 originValue{0.f};
  bool originValueSet = false;
  engine::Ref<engine::RectTransform> rectTransform;
  bool ignoreStartState = false;
};

}  // namespace game
