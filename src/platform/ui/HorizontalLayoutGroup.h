#pragma once

#include "platform/object/Component.h"
#include "platform/ui/Text.h"

namespace engine {

class RectTransform;

// Insets of a rectangle's edges, in UI units.
struct RectOffset {
  GRENADIER_STRUCT(RectOffset)
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// Places the active child rectangles of its object side by side, left to right in sibling order,
// each at its own size. With childScaleWidth a child takes its width times its scale, so a scaled
// child pushes its neighbours.
class HorizontalLayoutGroup : public Component {
  GRENADIER_OBJECT(HorizontalLayoutGroup, Component)

 public:
  RectOffset padding;
  float spacing = 0.f;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childScaleWidth = false;
  bool childScaleHeight = false;

  // Places the children now.
  void SetLayoutHorizontal();
  // How many times the children have been placed.
  int RebuildCount() const { return rebuildCount_; }

 private:
  int rebuildCount_ = 0;
};

}  // namespace engine
