#pragma once

#include <vector>

#include "audio/AudioData.h"
#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Text.h"

namespace game {

// A floating number ("+ 5") that plays its key poses back to back in real time, then destroys itself.
class UIHudItem : public engine::Component {
  GRENADIER_OBJECT(UIHudItem, engine::Component)

 public:
  struct StepInfo {
    GRENADIER_STRUCT(StepInfo)
    float alpha = 1.f;
    float scale = 1.f;
    engine::Vector2 offset{0.f};
    engine::Ease ease = engine::Ease::Linear;  // used when leaving this pose
    float time = 0.f;                          // seconds to the next pose
  };

  engine::Ref<engine::Text> text;
  engine::Ref<AudioData> audio;
  std::vector<StepInfo> stepInfos;

  int Point() const { return point; }
  void SetPoint(int value);
  // Plays the sound and starts the animation.
  void In();

 private:
  engine::Routine PlayAnimation();

  int point = 0;
};

}  // namespace game
