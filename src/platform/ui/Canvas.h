#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace engine {

// A screen-space overlay canvas: the root of a UI tree, drawn over the scene and sized from the
// screen. Designers lay the UI out at `referenceResolution`; the canvas's scale factor maps that to
// the screen, blending (in log space, so doubling and halving weigh alike) between fitting the width
// (`matchWidthOrHeight` 0, the portrait default) and the height (1). With `screenMatchMode` Shrink
// the scale fits the whole reference on the screen whatever its shape (a portrait layout in a
// landscape window keeps every element on screen); Expand fills the screen with it. The root's size
// in canvas units is the screen's size divided by the scale factor; an empty screen gives an empty
// canvas.
class Canvas : public Component {
  GRENADIER_OBJECT(Canvas, Component)

 public:
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  Vector2 referenceResolution{1080.f, 1920.f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.f;
  // Canvases draw, and take pointers, in increasing order; later-enabled ones on top among equals.
  int sortingOrder = 0;

  // Screen pixels per canvas unit; 1 when the screen or the reference is empty.
  float ScaleFactor() const;
  // The root rectangle's size in canvas units.
  Vector2 Size() const;
  Vector2 ScreenToCanvas(const Vector2& screen) const;
  Vector2 CanvasToScreen(const Vector2& canvas) const;

  // Enabled canvases on active objects in drawing order (sortingOrder, then the order they were enabled).
  static std::vector<Canvas*> allCanvases();
  // The same into out (cleared first), which keeps its capacity: for the walks of every frame.
  static void AllCanvases(std::vector<Canvas*>& out);

  void OnEnable() override;
  void OnDisable() override;
};

GRENADIER_ENUM(Canvas::ScreenMatchMode, {"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2})

}  // namespace engine
