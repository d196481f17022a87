#pragma once

#include "platform/object/Component.h"

namespace engine {

// Emits and simulates particles for the renderer to draw.
class ParticleSystem : public Component {
  GRENADIER_OBJECT(ParticleSystem, Component)

 public:
  bool EmissionEnabled() const { return emissionEnabled_; }
  void SetEmissionEnabled(bool enabled) { emissionEnabled_ = enabled; }
  float RateOverTimeMultiplier() const { return rateOverTimeMultiplier_; }
  void SetRateOverTimeMultiplier(float multiplier) { rateOverTimeMultiplier_ = multiplier; }

 private:
  bool emissionEnabled_ = true;
  float rateOverTimeMultiplier_ = 1.f;
};

}  // namespace engine
