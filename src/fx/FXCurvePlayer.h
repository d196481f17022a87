#pragma once

#include "platform/animation/AnimationCurve.h"
#include "platform/object/Component.h"

namespace game {

// Shared clock of the curve-driven effects: plays `curve` over `duration` seconds of scaled time and
// hands each value to Apply. The frame that passes the end still evaluates just past 1; after it,
// with `loop` the timer restarts at 0 (the overshoot is dropped), without it every frame evaluates at
// exactly 1. When first active the value at 0 is applied at once, then the frame's step follows.
class FXCurvePlayer : public engine::Component {
  GRENADIER_OBJECT(FXCurvePlayer, engine::Component)

 public:
  void Start() override;
  void Update() override;

  float Timer() const { return timer; }
  float CurValue() const { return curValue; }

  engine::AnimationCurve curve;
  float duration = 1.f;
  bool loop = false;

 protected:
  FXCurvePlayer() = default;
  virtual void Apply() = 0;
  // Each frame at the end when not looping.
  virtual void OnEnd() {}

  float timer = 0.f;
  float curValue = 0.f;

 private:
  void Evaluate();
};

}  // namespace game
