#pragma once

#include "platform/object/Component.h"

namespace game {

class Player;
class PlayerFootprint;

// Sits beside the soldier's animator and forwards its animation events by name: the throw release
// to the soldier, footsteps to the soldier's sound and to the footprints.
class CharacterAnimationEventReceiver : public engine::Component {
  GRENADIER_OBJECT(CharacterAnimationEventReceiver, engine::Component)

 public:
  engine::Ref<Player> player;
  engine::Ref<PlayerFootprint> footprint;

  void OnThrow();
  void OnThrowEnd() {}
  void OnFootstepL();
  void OnFootstepR();
};

}  // namespace game
