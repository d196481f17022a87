#pragma once

#include "platform/ui/RectTransform.h"
#include "tween/TweenCore.h"

namespace game {

// Moves its object: the anchored position of its UI rectangle, or its local position when it has none.
// Every State write restarts the transition, also toward the state it is in; on an inactive object
// (without activeWhenIn) the state's value is set at once instead.
class TweenPosition : public TweenCore<TweenPosition, engine::Vector3> {
  GRENADIER_OBJECT(TweenPosition, engine::Component)

 public:
  // Activates the object when any transition starts, in or out.
  bool activeWhenIn = false;
  bool disactiveWhenOut = false;
  bool destroyWhenOut = false;
  // Axis mask; a UI rectangle ignores z.
  bool x = true;
  bool y = true;
  bool z = true;
  bool relative = false;
  bool ignoreTimeScale = true;
  // When set, the start state is never applied.
  bool ignoreStartState = false;
  bool triggerOutWhenInComplete = false;

  void Start() override;

  void SetState(bool value);
  void SetValue(const engine::Vector3& value);
  // The anchored position (z 0) or local position when first needed, kept for the component's lifetime.
  engine::Vector3 OriginPos();
  // The object's UI rectangle, or null for an object that has none.
  engine::RectTransform* RectTransform();
  float TimeIn() const { return timeIn; }
  void SetTimeIn(float seconds) { timeIn = seconds; }
  float TimeOut() const { return timeOut; }
  void SetTimeOut(float seconds) { timeOut = seconds; }
  void OnInComplete();
  void OnOutComplete();

 private:
  engine::Vector3 originPos{0.f};
  bool originPosSetted = false;
  engine::Ref<engine::RectTransform> rectTransform;
};

}  // namespace game
