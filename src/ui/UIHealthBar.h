#pragma once

#include "platform/object/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace game {

class TweenAlpha;
class TweenColor;
class TweenScale;

// A health bar: the main slider, a white trailing slider behind it that keeps showing the health
// just lost, and a marker at the bar's end that pulses on damage. The parts' tweens are found when
// first needed and looked up again while absent.
class UIHealthBar : public engine::Component {
  GRENADIER_OBJECT(UIHealthBar, engine::Component)

 public:
  engine::Ref<engine::Image> marker;
  engine::Ref<engine::Slider> sliderWhite;

  float Value() const { return value; }
  // The white bar takes the previous value and restarts its fade; a fall pulses the marker; the
  // stored value is clamped to 0..1, the main slider gets v as it is and limits it to its own range.
  void SetValue(float v);

  engine::Slider* Slider();
  TweenScale* Marker_TweenScale();
  TweenColor* Marker_TweenColor();
  TweenAlpha* SliderWhite_TweenAlpha();

 private:
  engine::Ref<engine::Slider> slider;
  engine::Ref<TweenScale> marker_tweenScale;
  engine::Ref<TweenColor> marker_tweenColor;
  engine::Ref<TweenAlpha> sliderWhite_tweenAlpha;
  float value = 1.f;
};

}  // namespace game
