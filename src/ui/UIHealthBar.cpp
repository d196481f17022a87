/*
 * Sets a health bar to a new value and starts the tweens of its parts. SetValue hands the old
 * value to the white slider before storing the new one, so the gap between the two sliders shows
 * the loss. The slider and tweens are reached through accessors that share Lazy.
 */
#include "ui/UIHealthBar.h"

#include <algorithm>

#include "platform/object/Reflection.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenColor.h"
#include "tween/TweenScale.h"

namespace game {

GRENADIER_REFLECT(UIHealthBar) {
  type.Field("marker", &UIHealthBar::marker).Field("sliderWhite", &UIHealthBar::sliderWhite);
}

namespace {

// The component of that type on the part's object, cached while it exists.
template <class T, class Part>
T* Lazy(engine::Ref<T>& cache, Part* part) {
  if (!cache && part) cache = part->template GetComponent<T>();
  return cache.Get();
}

}  // namespace

engine::Slider* UIHealthBar::Slider() { return Lazy(slider, this); }
TweenScale* UIHealthBar::Marker_TweenScale() { return Lazy(marker_tweenScale, marker.Get()); }
TweenColor* UIHealthBar::Marker_TweenColor() { return Lazy(marker_tweenColor, marker.Get()); }
TweenAlpha* UIHealthBar::SliderWhite_TweenAlpha() { return Lazy(sliderWhite_tweenAlpha, sliderWhite.Get()); }

void UIHealthBar::SetValue(float v) {
  const float previous = value;
  if (engine::Slider* white = sliderWhite.Get()) white->SetValue(previous);
  if (TweenAlpha* fade = SliderWhite_TweenAlpha()) fade->ForceIn();
  // Compares v before clamping, so at 0 a further -0.2 still pulses the marker although the stored
  // value stays 0.
  if (v < previous) {
    if (TweenScale* pulse = Marker_TweenScale()) pulse->ForceIn();
    if (TweenColor* flash = Marker_TweenColor()) flash->ForceIn();
  }
  value = std::clamp(v, 0.f, 1.f);
  if (engine::Slider* main = Slider()) main->SetValue(v);
}

}  // namespace game
