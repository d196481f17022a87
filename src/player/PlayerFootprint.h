#pragma once

#include "platform/object/Component.h"
#include "platform/particles/ParticleSystem.h"

namespace game {

// Emits one footprint particle under the stepping foot; everything but the position comes from the
// particle system's own settings.
class PlayerFootprint : public engine::Component {
  GRENADIER_OBJECT(PlayerFootprint, engine::Component)

 public:
  engine::Ref<engine::GameObject> footL;
  engine::Ref<engine::GameObject> footR;

  void OnFootstepL();
  void OnFootstepR();

  void Awake() override;

 private:
  void Emit(const engine::GameObject* foot);

  engine::Ref<engine::ParticleSystem> ps;
  engine::EmitParams emitParams;
};

}  // namespace game
