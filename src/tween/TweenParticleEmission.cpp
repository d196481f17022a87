/*
 * Fades a particle system in and out by driving its rate-over-time multiplier, by default between
 * 0 and 1 over one second. Awake finds the particle system, Start writes the start state's value
 * to it, and a later change of state starts a transition that ends in one of the completion
 * handlers.
 */
#include "tween/TweenParticleEmission.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(TweenParticleEmission) {
  ReflectValues(type);
  type.Field("activeWhenIn", &TweenParticleEmission::activeWhenIn)
      .Field("disactiveWhenOut", &TweenParticleEmission::disactiveWhenOut)
      .Field("destroyWhenOut", &TweenParticleEmission::destroyWhenOut)
      .Field("ignoreTimeScale", &TweenParticleEmission::ignoreTimeScale)
      .Field("triggerOutWhenInComplete", &TweenParticleEmission::triggerOutWhenInComplete)
      .Operation("Switch", &TweenParticleEmission::Switch);
  ReflectEvents(type);
}

TweenParticleEmission::TweenParticleEmission() {
  valueIn = 1.f;
  valueOut = 0.f;
  timeIn = timeOut = 1.f;
  startState = true;
}

void TweenParticleEmission::Awake() { ps = GetComponent<engine::ParticleSystem>(); }

void TweenParticleEmission::Start() { ForceSetState(startState); }

void TweenParticleEmission::SetState(bool value) {
  if (value == state) return;
  state = value;
  // The transition toward the other state ends here, before the object is activated and the new
  // one starts.
  tween.Kill();
  if (value && activeWhenIn) gameObject().SetActive(true);
  Transition(value, Duration(value), ignoreTimeScale);
}

void TweenParticleEmission::Switch() { tweening::Switch(*this); }

void TweenParticleEmission::SetValue(float value) {
  curValue = value;
  if (auto* p = ps.Get()) p->SetRateOverTimeMultiplier(value);
}

void TweenParticleEmission::OnInComplete() {
  // ForceSetState leaves a running tween going, so state may differ from the end just reached. It
  // must be true before Out, since tweening::Out returns at once otherwise.
  state = true;
  onInComplete.Invoke();
  if (triggerOutWhenInComplete) Out();
}

void TweenParticleEmission::OnOutComplete() {
  state = false;
  // The object is dismissed before the event, so with disactiveWhenOut listeners run after the
  // deactivation. Destruction waits for the end of the frame, which keeps this component usable
  // for the Invoke.
  tweening::Dismiss(*this, destroyWhenOut, disactiveWhenOut);
  onOutComplete.Invoke();
}

}  // namespace game
