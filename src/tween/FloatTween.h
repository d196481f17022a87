#pragma once

#include <functional>

#include "tween/TweenCore.h"

namespace game {

// The shared body of the tweens that drive one float of another component with the combination rule
// (TweenPPVWeight, TweenAudioVolume, TweenAudioPitch): applied = origin + v when relative, else
// origin × v when multiplier, else v, where the origin is the target's value when first needed.
class FloatTween : public TweenCore<FloatTween, float> {
  GRENADIER_OBJECT(FloatTween, engine::Component)

 public:
  using ExternalTimeDelegate = std::function<float()>;

  // Activates the object when any transition starts, in or out.
  bool activeWhenIn = false;
  bool destroyWhenOut = false;
  bool disactiveWhenOut = false;
  bool relative = false;
  bool multiplier = false;
  bool ignoreTimeScale = true;
  ExternalTimeDelegate externalTimeIn;
  ExternalTimeDelegate externalTimeOut;

  void Start() override;

  // Also marks the state as chosen, so the start state no longer overrides it.
  void SetState(bool value);
  void SetValue(float value);
  // The target's value when first needed (once there is a target), kept for the component's lifetime.
  float OriginValue();
  float TimeIn() const { return timeIn; }
  void SetTimeIn(float seconds) { timeIn = seconds; }
  float TimeOut() const { return timeOut; }
  void SetTimeOut(float seconds) { timeOut = seconds; }
  void OnInComplete();
  void OnOutComplete();

 protected:
  FloatTween();
  // The target's value; false when there is no target.
  virtual bool ReadTarget(float& value) const = 0;
  virtual void WriteTarget(float value) = 0;

 private:
  float originValue = 0.f;
  bool originValueSetted = false;
  bool ignoreStartState = false;
};

}  // namespace game
