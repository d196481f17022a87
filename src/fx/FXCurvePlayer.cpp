#include "fx/FXCurvePlayer.h"

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(FXCurvePlayer) {
  type.Field("curve", &FXCurvePlayer::curve)
      .Field("duration", &FXCurvePlayer::duration)
      .Field("loop", &FXCurvePlayer::loop);
}

void FXCurvePlayer::Start() { Evaluate(); }

void FXCurvePlayer::Update() {
  engine::Ref<FXCurvePlayer> self(this);
  if (timer < duration) {
    timer += runtime().time().deltaTime;
  } else if (loop) {
    timer = 0.f;
  } else {
    timer = duration;
    OnEnd();
    if (!self) return;
  }
  Evaluate();
}

void FXCurvePlayer::Evaluate() {
  // A duration of 0 or less has no normalised time: such an effect shows its end value.
  curValue = curve.Evaluate(duration > 0.f ? timer / duration : 1.f);
  Apply();
}

}  // namespace game
