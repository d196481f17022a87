/*
 * Relays animation events to the soldier and the footprints. Events reach the handlers through
 * operations registered by name, so renaming one breaks whatever calls it by that name. Both
 * references are optional: a handler looks them up on each call and skips an empty one.
 */
#include "player/CharacterAnimationEventReceiver.h"

#include "platform/object/Reflection.h"
#include "player/Player.h"
#include "player/PlayerFootprint.h"

namespace game {

GRENADIER_REFLECT(CharacterAnimationEventReceiver) {
  type.Field("player", &CharacterAnimationEventReceiver::player)
      .Field("footprint", &CharacterAnimationEventReceiver::footprint)
      .Operation("OnThrow", &CharacterAnimationEventReceiver::OnThrow)
      .Operation("OnThrowEnd", &CharacterAnimationEventReceiver::OnThrowEnd)
      .Operation("OnFootstepL", &CharacterAnimationEventReceiver::OnFootstepL)
      .Operation("OnFootstepR", &CharacterAnimationEventReceiver::OnFootstepR);
}

void CharacterAnimationEventReceiver::OnThrow() {
  if (Player* soldier = player.Get()) soldier->OnThrow();
}

// The soldier gets the same call for either foot; only the footprints distinguish left from right.
void CharacterAnimationEventReceiver::OnFootstepL() {
  if (Player* soldier = player.Get()) soldier->OnFootstep();
  if (PlayerFootprint* prints = footprint.Get()) prints->OnFootstepL();
}

void CharacterAnimationEventReceiver::OnFootstepR() {
  if (Player* soldier = player.Get()) soldier->OnFootstep();
  if (PlayerFootprint* prints = footprint.Get()) prints->OnFootstepR();
}

}  // namespace game
