#pragma once

#include <functional>

#include "platform/render/Outline.h"
#include "tween/TweenCore.h"

namespace game {

// Animates the width of its object's outline, switching the outline on as a transition starts and off
// when the transition to out completes. Runs on game time.
class TweenOutlineWidth : public TweenCore<TweenOutlineWidth, float> {
  GRENADIER_OBJECT(TweenOutlineWidth, engine::Component)

 public:
  using ExternalTimeDelegate = std::function<float()>;

  // Enable the outline on every transition, in or out.
  bool enableWhenIn = true;
  // Disable the outline when the transition to out completes.
  bool disableWhenOut = true;
  bool disactiveWhenOut = false;
  bool triggerOutWhenInComplete = false;
  ExternalTimeDelegate externalTimeIn;
  ExternalTimeDelegate externalTimeOut;

  TweenOutlineWidth();
  void Start() override;

  // Also marks the state as chosen, so the start state no longer overrides it.
  void SetState(bool value);
  void SetValue(float value);
  // The outline component, looked up on first use and again while absent.
  engine::Outline* Outline();
  // The outline's width when first read (once there is an outline).
  float OriginValue();
  float TimeIn() const { return timeIn; }
  void SetTimeIn(float seconds) { timeIn = seconds; }
  float TimeOut() const { return timeOut; }
  void SetTimeOut(float seconds) { timeOut = seconds; }
  void OnInComplete();
  void OnOutComplete();

 private:
  float originValue = 0.f;
  bool originValueSetted = false;
  engine::Ref<engine::Outline> outline;
  bool ignoreStartState = false;
};

}  // namespace game
