#pragma once

#include "platform/object/Component.h"

namespace engine {

// What a CharacterMover asks each frame: the movement axes in -1..1 (horizontal along world x,
// vertical along world z) and whether a jump is asked for. Derive from it and override the three
// queries; the base reads as no input.
class CharacterInputSource : public Component {
  GRENADIER_OBJECT(CharacterInputSource, Component)

 public:
  virtual float HorizontalAxis() const { return 0.f; }
  virtual float VerticalAxis() const { return 0.f; }
  virtual bool JumpPressed() const { return false; }
};

}  // namespace engine
