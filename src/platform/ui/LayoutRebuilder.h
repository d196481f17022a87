#pragma once

namespace engine {

class RectTransform;

// Lays out UI subtrees on demand instead of waiting for the canvas to do it before drawing.
class LayoutRebuilder {
 public:
  // Runs every enabled layout group of the rectangle's active subtree now, the rectangle's own first.
  static void ForceRebuildLayoutImmediate(RectTransform& layoutRoot);
};

}  // namespace engine
