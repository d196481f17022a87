#pragma once

#include "platform/object/Component.h"

namespace engine {
class Animator;
}

namespace game {

// Names the animator of an effect character for the code that drives it.
class FXCharacter : public engine::Component {
  GRENADIER_OBJECT(FXCharacter, engine::Component)

 public:
  engine::Ref<engine::Animator> animator;
};

}  // namespace game
