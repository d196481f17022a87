#pragma once

#include "platform/object/Component.h"
#include "platform/ui/Text.h"

namespace game {

class TweenScale;

// Shows an abbreviated resource amount (999, 1.5K, ...) and pulses like UICounter, without a sound.
class UIResourceCounter : public engine::Component {
  GRENADIER_OBJECT(UIResourceCounter, engine::Component)

 public:
  engine::Ref<engine::Text> text;

  int Count() const { return count; }
  void SetCount(int value);

  void Awake() override;

 private:
  engine::Ref<TweenScale> tweenScale_up;
  engine::Ref<TweenScale> tweenScale_Down;
  int count = 0;
};

}  // namespace game
