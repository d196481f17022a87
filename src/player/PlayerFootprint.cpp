#include "player/PlayerFootprint.h"

#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"

namespace game {

GRENADIER_REFLECT(PlayerFootprint) {
  type.Field("footL", &PlayerFootprint::footL)
      .Field("footR", &PlayerFootprint::footR);
  // No named footstep operations: beside the animator they would answer its events a second time.
}

void PlayerFootprint::Awake() {
  ps = GetComponent<engine::ParticleSystem>();
}

void PlayerFootprint::OnFootstepL() {
  Emit(footL.Get());
}

void PlayerFootprint::OnFootstepR() {
  Emit(footR.Get());
}

void PlayerFootprint::Emit(const engine::GameObject* foot) {
  engine::ParticleSystem* system = ps.Get();
  if (!system || !foot) return;
  emitParams.position = foot->transform().Position();
  system->Emit(emitParams, 1);
}

}  // namespace game
