#pragma once

#include "fx/FXCurvePlayer.h"
#include "platform/math/Math.h"

namespace game {

// Sets the chosen local Euler angles to the curve value in degrees (absolute, not added); the other
// axes keep the angles the object had when created.
class FXRotationCurve : public FXCurvePlayer {
  GRENADIER_OBJECT(FXRotationCurve, FXCurvePlayer)

 public:
  void Awake() override;

  bool x = false;
  bool y = false;
  bool z = false;

 protected:
  void Apply() override;

 private:
  engine::Vector3 originValue{0.f};
};

}  // namespace game
