#pragma once

#include "fx/FXCurvePlayer.h"
#include "platform/math/Math.h"

namespace game {

// Scales its object along the curve: the creation-time scale times the value, or the value on every
// axis without `mutiplier`.
class FXScaleCurve : public FXCurvePlayer {
  GRENADIER_OBJECT(FXScaleCurve, FXCurvePlayer)

 public:
  void Awake() override;

  bool mutiplier = true;

 protected:
  void Apply() override;

 private:
  engine::Vector3 originValue{1.f};
};

}  // namespace game
