#pragma once

#include "platform/object/Component.h"
#include "platform/ui/Text.h"

namespace game {

class TweenAlpha;
class TweenScale;

// A fixed tip that sums collected amounts ("+5") and hides `stayTime` seconds (scaled time) after
// the last addition; the next addition starts a new sum.
class UIItemCollectTip : public engine::Component {
  GRENADIER_OBJECT(UIItemCollectTip, engine::Component)

 public:
  engine::Ref<TweenAlpha> tweenAlpha;
  engine::Ref<TweenScale> tweenScale;
  engine::Ref<engine::Text> text;
  engine::Ref<TweenScale> text_tweenScale;
  float stayTime = 1.f;

  // Nothing for an amount of 0 or less.
  void Add(int amount);
  int Count() const { return count; }

  void Update() override;

 private:
  int count = 0;
  float stayTimer = 0.f;
};

}  // namespace game
