/*
 * Supplies a float tween with its target: Awake looks the volume up once, and the two overrides
 * read and write through that reference.
 */
#pragma once

#include "platform/render/PostProcessVolume.h"
#include "tween/FloatTween.h"

namespace game {

// Animates its object's post-processing volume's weight.
class TweenPPVWeight : public FloatTween {
  GRENADIER_OBJECT(TweenPPVWeight, FloatTween)

 public:
  void Awake() override;

 protected:
  bool ReadTarget(float& value) const override;
  void WriteTarget(float value) override;

 private:
  engine::Ref<engine::PostProcessVolume> postProcessVolume;
};

}  // namespace game
