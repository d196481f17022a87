#pragma once

#include "platform/object/Component.h"

namespace engine {

// Fades and gates a UI subtree as one: its alpha multiplies the subtree's, and it can keep the subtree
// from taking pointer input.
class CanvasGroup : public Component {
  GRENADIER_OBJECT(CanvasGroup, Component)

 public:
  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = alpha; }
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  bool BlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }

 private:
  float alpha_ = 1.f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

}  // namespace engine
