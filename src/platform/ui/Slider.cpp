/*
 * Turns a value in a range into anchors for a fill rectangle. Awake and both setters pass through
 * Clamped and then UpdateVisuals, in that order, because the anchors are derived from the stored
 * value. The range, direction and fill reference are plain fields, so changing one has no visible
 * effect until one of these methods runs.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/object/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace engine {

GRENADIER_REFLECT(Slider) {
  type.Field("fillRect", &Slider::fillRect)
      .Field("direction", &Slider::direction)
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("value", &Slider::value_);
}

void Slider::Awake() {
  value_ = Clamped(value_);
  UpdateVisuals();
}

float Slider::Clamped(float value) const {
  if (!std::isfinite(value)) value = minValue;  // a NaN would poison the fill
  // The range may run backwards, and std::clamp requires its lower bound not to exceed the upper.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  value = std::clamp(value, lo, hi);
  return wholeNumbers ? std::round(value) : value;
}

void Slider::SetValue(float value) {
  value_ = Clamped(value);
  UpdateVisuals();
}

float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0.f;
  // Also works for a reversed range: value 2 between 10 and 0 gives -8 / -10 = 0.8.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float fraction) {
  SetValue(minValue + (maxValue - minValue) * fraction);
}

void Slider::UpdateVisuals() {
  RectTransform* fill = fillRect.Get();
  if (!fill) return;
  const float f = NormalizedValue();
  Vector2 min(0.f), max(1.f);
  switch (direction) {
    case Direction::LeftToRight: max.x = f; break;
    case Direction::RightToLeft: min.x = 1.f - f; break;
    case Direction::BottomToTop: max.y = f; break;
    case Direction::TopToBottom: min.y = 1.f - f; break;
  }
  fill->SetAnchorMin(min);
  fill->SetAnchorMax(max);
}

}  // namespace engine
