#pragma once

#include "platform/character/CharacterInputSource.h"

namespace engine {

// Reads the keyboard's "Horizontal" and "Vertical" axes (WASD and arrows) of runtime().input().
class KeyboardCharacterInput : public CharacterInputSource {
  GRENADIER_OBJECT(KeyboardCharacterInput, CharacterInputSource)

 public:
  float HorizontalAxis() const override;
  float VerticalAxis() const override;
  bool JumpPressed() const override;
};

}  // namespace engine
