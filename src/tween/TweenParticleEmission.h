/*
 * Holds the options and the particle system reference of an emission tween: activeWhenIn acts as a
 * transition to in starts, while the two WhenOut flags act once a transition to out has completed.
 */
#pragma once

#include "platform/particles/ParticleSystem.h"
#include "tween/TweenCore.h"

namespace game {

// Animates the emission rate multiplier of its object's particle system.
class TweenParticleEmission : public TweenCore<TweenParticleEmission, float> {
  GRENADIER_OBJECT(TweenParticleEmission, engine::Component)

 public:
  bool activeWhenIn = false;
  bool disactiveWhenOut = false;
  bool destroyWhenOut = false;
  bool ignoreTimeScale = true;
  bool triggerOutWhenInComplete = false;

  TweenParticleEmission();
  void Awake() override;
  void Start() override;

  void SetState(bool value);
  void Switch();
  void SetValue(float value);
  void OnInComplete();
  void OnOutComplete();

 private:
  engine::Ref<engine::ParticleSystem> ps;
};

}  // namespace game
