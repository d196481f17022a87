#pragma once

#include "platform/object/Component.h"

namespace engine {

// Base of the UI elements that draw: a tint colour and whether pointer input can hit them.
class Graphic : public Component {
  GRENADIER_OBJECT(Graphic, Component)

 public:
  engine::Color GetColor() const { return color_; }
  void SetColor(const engine::Color& color) { color_ = color; }
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }

 protected:
  Graphic() = default;

 private:
  engine::Color color_{1.f};
  bool raycastTarget_ = true;
};

}  // namespace engine
