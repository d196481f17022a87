#pragma once

#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/Screen.h"

namespace engine {

class Font;
class GameObject;

// Reads the UI canvases into quads in screen pixels (origin at the bottom left), canvas by canvas in
// their drawing order, each tree parents first and siblings in order. The layout is the rect
// transforms' own (anchors, pivots, scale and turn; see RectTransform and Canvas). Images draw their
// sprite procedurally (see ProceduralSprite.h); a Filled image shows its fill amount horizontally,
// vertically or as a pie from its origin. Texts are set in the font at the size they are shown,
// wrapped to their rectangle and aligned in it. Canvas groups multiply the alpha of their subtree. A
// joystick that is held shows its reach and knob where the finger is.
class CanvasCollector {
 public:
  struct Element {
    const GameObject* object = nullptr;
    Rect rect;  // the screen-aligned bounds, pixels
  };

  // Fills `out` (cleared first); `elements`, when given, receives every element laid out.
  static void Collect(Font* font, QuadBatch& out, std::vector<Element>* elements = nullptr);
};

}  // namespace engine
