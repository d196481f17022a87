#pragma once

#include "platform/object/Component.h"

namespace engine {

// Draws an outline around its object's renderers while enabled.
class Outline : public Component {
  GRENADIER_OBJECT(Outline, Component)

 public:
  float OutlineWidth() const { return outlineWidth_; }
  void SetOutlineWidth(float width) { outlineWidth_ = width; }
  engine::Color OutlineColor() const { return outlineColor_; }
  void SetOutlineColor(const engine::Color& color) { outlineColor_ = color; }

 private:
  float outlineWidth_ = 2.f;
  engine::Color outlineColor_{1.f};
};

}  // namespace engine
