#pragma once

#include "platform/ui/RectTransform.h"
#include "tween/TweenCore.h"
#include "tween/Tweenable.h"

namespace game {

// Scales its object. It shows its start scale from the moment it is created; inside a horizontal
// layout it re-lays the parent on every step, so neighbours make room at once.
class TweenScale : public TweenCore<TweenScale, engine::Vector3, Tweenable> {
  GRENADIER_OBJECT(TweenScale, Tweenable)

 public:
  bool x = true;
  bool y = true;
  bool z = true;
  bool relative = false;
  bool activeWhenIn = false;
  bool disactiveWhenOut = false;
  bool destroyWhenOut = false;
  bool ignoreTimeScale = true;
  bool triggerOutWhenInComplete = false;

  TweenScale();
  void Awake() override;

  void SetState(bool value) override;
  void SetValue(const engine::Vector3& value);
  // The local scale when first needed, kept for the component's lifetime.
  engine::Vector3 OriginScale();
  void OnInComplete();
  void OnOutComplete();

 private:
  engine::Vector3 originScale{1.f};
  bool originScaleSetted = false;
  engine::Ref<engine::RectTransform> rectTransform;
  engine::Ref<engine::RectTransform> layoutGroup;
};

}  // namespace game
