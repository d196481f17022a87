#pragma once

#include <functional>

#include "platform/object/Transform.h"
#include "tween/TweenCore.h"
#include "tween/Tweenable.h"

namespace game {

// Turns its object by interpolating local Euler angles (degrees), so 0 to 360 is one full turn.
class TweenRotation : public TweenCore<TweenRotation, engine::Vector3, Tweenable> {
  GRENADIER_OBJECT(TweenRotation, Tweenable)

 public:
  // A duration in seconds, asked when a transition starts.
  using ExternalTimeDelegate = std::function<float()>;

  // Axis mask: an axis that is off keeps the angle the object has.
  bool x = true;
  bool y = true;
  bool z = true;
  // Angles are added to the origin instead of replacing the rotation.
  bool relative = false;
  bool ignoreTimeScale = true;
  // When set, they give the durations instead of timeIn and timeOut.
  ExternalTimeDelegate externalTimeIn;
  ExternalTimeDelegate externalTimeOut;

  TweenRotation();
  void Start() override;

  void SetState(bool value) override;
  void SetValue(const engine::Vector3& value);
  // The local Euler angles when first needed, kept for the component's lifetime.
  engine::Vector3 OriginRot();
  engine::Transform& Trans();
  void OnInComplete();
  void OnOutComplete();

 private:
  engine::Vector3 originRot{0.f};
  bool originRotSetted = false;
  engine::Ref<engine::Transform> trans;
};

}  // namespace game
