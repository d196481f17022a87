#pragma once

#include <vector>

#include "platform/object/Component.h"

namespace engine {

class Renderer;

// Outlines a character's renderers. It shows while the component is enabled and `highlighted` is set;
// the renderers outlined are those found on the object and below at the last Refresh() (the first
// one runs when the component wakes), so call Refresh() after adding or removing models.
class HighlightEffect : public Component {
  GRENADIER_OBJECT(HighlightEffect, Component)

 public:
  bool Highlighted() const { return highlighted; }
  void SetHighlighted(bool on) { highlighted = on; }
  // Whether the outline is drawn now.
  bool IsShowing() const { return highlighted && IsActiveAndEnabled(); }

  // Collects the renderers again (inactive ones included, so a model shown later is outlined).
  void Refresh();
  int RefreshCount() const { return refreshCount_; }
  std::vector<Renderer*> Renderers() const;

  void Awake() override;

  bool highlighted = true;
  Color outlineColor{1.f, 1.f, 1.f, 1.f};
  float outlineWidth = 2.f;

 private:
  std::vector<Ref<Renderer>> renderers_;
  int refreshCount_ = 0;
};

}  // namespace engine
