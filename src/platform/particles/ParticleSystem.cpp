#include "platform/particles/ParticleSystem.h"

namespace engine {

GRENADIER_REFLECT(ParticleSystem) {
  type.Field("emissionEnabled", &ParticleSystem::emissionEnabled_)
      .Field("rateOverTimeMultiplier", &ParticleSystem::rateOverTimeMultiplier_);
}

}  // namespace engine
