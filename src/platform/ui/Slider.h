#pragma once

#include "platform/object/Component.h"

namespace engine {

class RectTransform;

// A bar showing a value in a range. The value is kept inside [minValue, maxValue] (rounded with
// wholeNumbers); the fill rectangle's anchors span the filled fraction along `direction`, so a fill
// with zero offsets covers exactly that part of its parent.
class Slider : public Component {
  GRENADIER_OBJECT(Slider, Component)

 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  Ref<RectTransform> fillRect;
  Direction direction = Direction::LeftToRight;
  float minValue = 0.f;
  float maxValue = 1.f;
  bool wholeNumbers = false;

  float Value() const { return value_; }
  // Clamps (and rounds) the value, then updates the fill.
  void SetValue(float value);
  // The value's fraction of the range, 0..1 (0 for an empty range).
  float NormalizedValue() const;
  void SetNormalizedValue(float fraction);
  // Writes the fill's anchors from the value.
  void UpdateVisuals();

  void Awake() override;

 private:
  float Clamped(float value) const;

  float value_ = 0.f;
};

GRENADIER_ENUM(Slider::Direction, {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3})

}  // namespace engine
