#pragma once

#include "fx/FXCurvePlayer.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

namespace game {

// Fades the canvas group and the UI image of its object along the curve (both when both are there).
// The origin alpha is the image's when there is one, else the canvas group's.
class FXAlphaCurve : public FXCurvePlayer {
  GRENADIER_OBJECT(FXAlphaCurve, FXCurvePlayer)

 public:
  void Awake() override;

  bool mutiplier = true;
  bool destroyWhenComplete = false;

 protected:
  void Apply() override;
  void OnEnd() override;

 private:
  float originValue = 0.f;
  engine::Ref<engine::CanvasGroup> canvasGrounp;
  engine::Ref<engine::Image> image;
};

}  // namespace game
