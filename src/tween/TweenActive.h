#pragma once

#include "platform/object/EventList.h"
#include "platform/tween/Tween.h"
#include "tween/Tweenable.h"

namespace game {

// Switches its object's active flag at the end of a timed transition: in shows the object after
// timeIn, out hides it after timeOut.
class TweenActive : public Tweenable {
  GRENADIER_OBJECT(TweenActive, Tweenable)

 public:
  float timeIn = 1.f;
  float timeOut = 1.f;
  bool ignoreTimeScale = true;
  engine::EventList onInComplete;
  engine::EventList onOutComplete;
  bool state = false;

  void Start() override;

  bool State() const override { return state; }
  void SetState(bool value) override;
  void In() override;
  void Out() override;
  void ForceIn() override;
  void ForceOut() override;
  // Sets the active flag and the state at once.
  void ForceSetState(bool value);
  void Switch();
  // The timer the transition runs; nothing reads it.
  void SetValue(float value) { curValue = value; }
  float CurValue() const { return curValue; }
  void OnInComplete();
  void OnOutComplete();

 private:
  engine::Tween tween;
  float curValue = 0.f;
};

}  // namespace game
