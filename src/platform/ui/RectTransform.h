#pragma once

#include <glm/mat3x3.hpp>

#include "platform/object/Transform.h"
#include "platform/render/Screen.h"

namespace engine {

class Canvas;

// The Transform of a UI element: a rectangle placed by anchors in its parent's rectangle. Adding it
// to an object replaces the object's Transform.
//
// The anchors are fractions of the parent's rectangle; the pivot a fraction of this one. With both
// anchors at one point the rectangle's size is sizeDelta, and anchoredPosition is the pivot's offset
// from that point; with spread anchors the size is the anchored span plus sizeDelta, and the
// reference point lies between the anchors at the pivot's fractions.
//
// Layout is computed on demand from the anchors, so it is always current (an immediate rebuild):
// the root of a tree with a Canvas takes the canvas's size, any other root its sizeDelta. The local
// scale scales the rectangle and its children about the pivot, the local rotation's turn about z
// rotates them; localPosition plays no part in UI layout. "Canvas space" is the root's, with its
// origin at the root's bottom-left corner, in canvas units.
class RectTransform : public Transform {
  GRENADIER_OBJECT(RectTransform, Transform)

 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  // A rectangle's size and its own-to-canvas matrix, for walks that place a whole tree top-down.
  struct Geometry {
    Vector2 size{0.f};
    glm::mat3 toCanvas{1.f};
  };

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

  // The rectangle's size: the parent's size times the anchor span, plus sizeDelta.
  Vector2 RectSize() const;
  // The rectangle in its own space: origin at the pivot.
  Rect GetRect() const;
  // Gives the rectangle this size along one axis, keeping its anchors (and the other axis).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // The pivot's position in the parent's own space (origin at the parent's pivot). Setting it moves
  // the anchored position.
  Vector2 LocalPivotPosition() const;
  void SetLocalPivotPosition(const Vector2& p);

  // Own space to canvas space, as a 2D affine matrix.
  glm::mat3 LocalToCanvasMatrix() const;
  Vector2 CanvasToLocalPoint(const Vector2& canvasPoint) const;
  // The four corners in canvas space: bottom left, top left, top right, bottom right.
  void GetCanvasCorners(Vector2 (&corners)[4]) const;
  // Whether a canvas-space point lies in the rectangle (edges included).
  bool ContainsCanvasPoint(const Vector2& canvasPoint) const;

  // This rectangle as the root of its tree, and as a child of a parent placed as given.
  Geometry RootGeometry() const;
  Geometry ChildGeometry(const Geometry& parent, const Vector2& parentPivot) const;
  bool Contains(const Geometry& geometry, const Vector2& canvasPoint) const;

  // The parent's RectTransform, if the parent has one.
  RectTransform* ParentRect() const;
  // The root of this rectangle tree (itself without a rectangle parent).
  const RectTransform& RootRect() const;
  // The root's Canvas, if it has one.
  Canvas* RootCanvas() const;

 private:
  // Walks the parent chain once.
  Geometry Compute() const;
  // Size of this rectangle within a parent of the given size.
  Vector2 SizeIn(const Vector2& parentSize) const;
  // The anchor reference point in the parent's own space.
  Vector2 AnchorReference(const Vector2& parentSize, const Vector2& parentPivot) const;

  Vector2 anchoredPosition_{0.f};
  Vector2 sizeDelta_{100.f, 100.f};
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
};

}  // namespace engine
