#pragma once

#include "platform/object/Transform.h"

namespace engine {

// The Transform of a UI element: a rectangle placed by anchors in its parent's rectangle. Adding it
// to an object replaces the object's Transform.
//
// The anchors are fractions of the parent's rectangle; the pivot a fraction of this one. With both
// anchors at one point the rectangle's size is sizeDelta, and anchoredPosition is the pivot's offset
// from that point; with spread anchors the size is the anchored span plus sizeDelta.
class RectTransform : public Transform {
  GRENADIER_OBJECT(RectTransform, Transform)

 public:
  Vector2 AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(const Vector2& p) { anchoredPosition_ = p; }
  Vector2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(const Vector2& s) { sizeDelta_ = s; }
  Vector2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(const Vector2& a) { anchorMin_ = a; }
  Vector2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(const Vector2& a) { anchorMax_ = a; }
  Vector2 Pivot() const { return pivot_; }
  void SetPivot(const Vector2& p) { pivot_ = p; }

  // The rectangle's size: the parent's size times the anchor span, plus sizeDelta. A rectangle
  // without a rectangle parent spans nothing from its anchors.
  Vector2 RectSize() const;
  // The parent's RectTransform, if the parent has one.
  RectTransform* ParentRect() const;

 private:
  Vector2 anchoredPosition_{0.f};
  Vector2 sizeDelta_{100.f, 100.f};
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
};

}  // namespace engine
