#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace game {

// A character's link to its world-anchored health bar in the HUD: made at the first damage, then
// shown with the health fraction or hidden. Without a HUD in the scene every call does nothing.
class HealthBarHandle {
 public:
  bool Exists() const { return static_cast<bool>(bar); }
  // Asks the HUD for a bar that follows target at offset, of the given width.
  void Create(engine::Transform& target, const engine::Vector3& offset, float width);
  void Show(float value);
  void Hide();
  // The HUD's bar component, or null.
  engine::Component* Bar() const { return bar.Get(); }

 private:
  engine::Ref<engine::Component> bar;
};

}  // namespace game
