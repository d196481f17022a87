#pragma once

#include "fx/FXCurvePlayer.h"

namespace engine {
class Light;
}

namespace game {

// Drives the intensity of its object's light along the curve.
class FXIntensityCurve : public FXCurvePlayer {
  GRENADIER_OBJECT(FXIntensityCurve, FXCurvePlayer)

 public:
  void Awake() override;

  bool mutiplier = true;

 protected:
  void Apply() override;

 private:
  float originValue = 0.f;
  engine::Ref<engine::Light> light;
};

}  // namespace game
