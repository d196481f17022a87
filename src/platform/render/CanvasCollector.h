#pragma once

#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/Screen.h"

namespace engine {

class Font;
class GameObject;
class Runtime;

// Lays out and reads the UI canvases into quads in screen pixels (origin at the bottom left): every
// RectTransform whose parent has none is a canvas spanning the whole screen. Images draw their sprite
// procedurally (see ProceduralSprite.h), filled left to right by their fill amount; texts are set in
// the font at their size times the canvas scale, wrapped to their rectangle and aligned in it. Canvas
// groups multiply the alpha of their subtree. Drawing order is the hierarchy's: parents first,
// siblings in order.
class CanvasCollector {
 public:
  // Canvas units are scaled to pixels from this reference portrait resolution, matching width and
  // height half and half (the geometric mean of the two ratios).
  static constexpr float kReferenceWidth = 1080.f;
  static constexpr float kReferenceHeight = 1920.f;

  struct Element {
    const GameObject* object = nullptr;
    Rect rect;  // pixels
  };

  static float ScaleFactor(int screenWidth, int screenHeight);
  // Fills `out` (cleared first); `elements`, when given, receives every laid-out rectangle.
  static void Collect(Runtime& runtime, Font* font, QuadBatch& out, std::vector<Element>* elements = nullptr);
};

}  // namespace engine
