#pragma once

#include "platform/render/Light.h"
#include "tween/TweenCore.h"

namespace game {

// Animates its object's light intensity, optionally as a factor of the intensity the light had first.
class TweenIntensity : public TweenCore<TweenIntensity, float> {
  GRENADIER_OBJECT(TweenIntensity, engine::Component)

 public:
  bool multiplier = false;
  // Activates the object when any transition starts, in or out.
  bool activeWhenIn = false;
  bool destroyWhenOut = false;
  bool disactiveWhenOut = false;
  bool ignoreTimeScale = true;
  bool triggerOutWhenInComplete = false;

  TweenIntensity();
  void Start() override;

  void SetState(bool value);
  void Switch();
  void SetValueIn() { SetValue(valueIn); }
  void SetValueOut() { SetValue(valueOut); }
  void SetValue(float value);
  // The light, looked up on first use and again while absent.
  engine::Light* Light();
  // The light's intensity when first needed (once there is a light), kept for the component's lifetime.
  float OriginValue();
  void OnInComplete();
  void OnOutComplete();

 private:
  engine::Ref<engine::Light> light;
  float originValue = 0.f;
  bool originValueSetted = false;
};

}  // namespace game
