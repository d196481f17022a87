#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/object/Transform.h"
#include "platform/ui/RectTransform.h"

namespace game {

// Keeps a canvas element over a world object: its anchored position is the target's projection
// (plus offsets), relative to the canvas centre, so the element sits in a centre-anchored area that
// spans the canvas. Runs after the frame's movement (LateUpdate), so it never trails a frame; when
// the target goes, the element stays where it was last placed.
class UISceneAnchor : public engine::Component {
  GRENADIER_OBJECT(UISceneAnchor, engine::Component)

 public:
  engine::Ref<engine::Transform> target;
  engine::Vector3 sceneOffset{0.f};
  engine::Vector2 uiOffset{0.f};

  engine::RectTransform* RectTransform();
  void UpdatePos();
  engine::Vector2 UiPos() const { return uiPos; }

  void LateUpdate() override;

 private:
  engine::Vector2 uiPos{0.f};
  engine::Ref<engine::RectTransform> rectTransform;
};

}  // namespace game
