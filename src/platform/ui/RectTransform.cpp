/*
 * Works out rectangles on demand from anchors, size delta and pivot; no computed geometry is kept,
 * so the setters have nothing to invalidate. Compute climbs to the root, takes the root's geometry
 * and applies ChildGeometry down the chain; the size, corner and hit queries read its result. Each
 * such query repeats the walk, so code visiting a whole tree can carry a Geometry down itself.
 * Local points are measured from the rectangle's pivot, canvas points from the root's bottom-left
 * corner.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <vector>

#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/ui/Canvas.h"

namespace engine {

GRENADIER_REFLECT(RectTransform) {
  type.Field("anchoredPosition", &RectTransform::anchoredPosition_)
      .Field("sizeDelta", &RectTransform::sizeDelta_)
      .Field("anchorMin", &RectTransform::anchorMin_)
      .Field("anchorMax", &RectTransform::anchorMax_)
      .Field("pivot", &RectTransform::pivot_);
}

namespace {

// Translation, then the turn about z, then the scale, as one 2D affine matrix (columns).
glm::mat3 PlaceMatrix(const Vector2& position, const Quaternion& rotation, const Vector3& scale) {
  // Holds the cosine and sine of the turn, read from where the rotation sends the x axis; (1, 0)
  // means no turn.
  Vector2 c(1.f, 0.f);
  if (rotation != math::Identity) {  // most UI never turns
    const Vector3 xAxis = rotation * Vector3(1.f, 0.f, 0.f);
    const float length = glm::length(Vector2(xAxis));
    // An x axis turned straight out of the plane has no direction within it, and dividing by its
    // length would give NaN or noise.
    if (length > 1e-6f) c = Vector2(xAxis) / length;
  }
  glm::mat3 m(1.f);
  m[0] = Vector3(c.x * scale.x, c.y * scale.x, 0.f);
  m[1] = Vector3(-c.y * scale.y, c.x * scale.y, 0.f);
  m[2] = Vector3(position, 1.f);
  return m;
}

}  // namespace

RectTransform* RectTransform::ParentRect() const {
  const GameObject* parent = gameObject().Parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

const RectTransform& RectTransform::RootRect() const {
  const RectTransform* root = this;
  while (const RectTransform* parent = root->ParentRect()) root = parent;
  return *root;
}

Canvas* RectTransform::RootCanvas() const {
  Canvas* canvas = RootRect().GetComponent<Canvas>();
  // A disabled canvas counts as none, matching RootGeometry, which then falls back to the size
  // delta.
  return canvas && canvas->Enabled() ? canvas : nullptr;
}

Vector2 RectTransform::SizeIn(const Vector2& parentSize) const {
  // A parent 200 wide, anchors 0.25 and 0.75 and a delta of -10 give 200 * 0.5 - 10 = 90.
  return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Vector2 RectTransform::AnchorReference(const Vector2& parentSize, const Vector2& parentPivot) const {
  // The parent's bottom-left corner as seen from its pivot: -100 for a width of 200 and pivot 0.5.
  // Anchors 0 and 1 with an own pivot of 0.25 then put the reference at -100 + 200 * 0.25 = -50.
  const Vector2 parentMin = -parentSize * parentPivot;
  const Vector2 low = parentMin + parentSize * anchorMin_;
  const Vector2 high = parentMin + parentSize * anchorMax_;
  return low + (high - low) * pivot_;
}

RectTransform::Geometry RectTransform::RootGeometry() const {
  const Canvas* canvas = GetComponent<Canvas>();
  Geometry g;
  g.size = canvas && canvas->Enabled() ? canvas->Size() : sizeDelta_;
  // Moves the origin from the pivot to the bottom-left corner. The root's own anchored position,
  // rotation and scale are left out, so they don't affect canvas space.
  g.toCanvas[2] = Vector3(g.size * pivot_, 1.f);
  return g;
}

RectTransform::Geometry RectTransform::ChildGeometry(const Geometry& parent, const Vector2& parentPivot) const {
  const Vector2 pivotPos = AnchorReference(parent.size, parentPivot) + anchoredPosition_;
  return {SizeIn(parent.size), parent.toCanvas * PlaceMatrix(pivotPos, LocalRotation(), LocalScale())};
}

RectTransform::Geometry RectTransform::Compute() const {
  // Trees are shallow, but the walk stays iterative; the buffer is reused to keep layout allocation-free.
  thread_local std::vector<const RectTransform*> chain;
  // A nested Compute on this thread would clear the chain in use, so the steps below receive the
  // parent's geometry as an argument instead of querying it.
  chain.clear();
  for (const RectTransform* r = this; r; r = r->ParentRect()) chain.push_back(r);
  Geometry g = chain.back()->RootGeometry();
  // The test comes before the decrement, so the loop starts at the root's child, ends at this
  // rectangle and is skipped for a lone root.
  for (size_t i = chain.size() - 1; i-- > 0;) g = chain[i]->ChildGeometry(g, chain[i + 1]->pivot_);
  return g;
}

Vector2 RectTransform::RectSize() const { return Compute().size; }

Rect RectTransform::GetRect() const {
  const Vector2 size = RectSize();
  return {-size.x * pivot_.x, -size.y * pivot_.y, size.x, size.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const RectTransform* parent = ParentRect();
  const float parentSize = parent ? parent->RectSize()[i] : 0.f;
  // SizeIn solved for the delta: size 90 in a parent of 200 with a span of 0.5 needs 90 - 100 =
  // -10.
  sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
}

Vector2 RectTransform::LocalPivotPosition() const {
  const RectTransform* parent = ParentRect();
  if (!parent) return anchoredPosition_;
  return AnchorReference(parent->RectSize(), parent->pivot_) + anchoredPosition_;
}

void RectTransform::SetLocalPivotPosition(const Vector2& p) {
  const RectTransform* parent = ParentRect();
  anchoredPosition_ = parent ? p - AnchorReference(parent->RectSize(), parent->pivot_) : p;
}

glm::mat3 RectTransform::LocalToCanvasMatrix() const { return Compute().toCanvas; }

namespace {

Vector2 Unproject(const glm::mat3& m, const Vector2& canvasPoint) {
  const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  if (std::fabs(det) < 1e-12f) return Vector2(NAN);  // scaled to nothing: no point maps into it
  return Vector2(glm::inverse(m) * Vector3(canvasPoint, 1.f));
}

}  // namespace

Vector2 RectTransform::CanvasToLocalPoint(const Vector2& canvasPoint) const {
  return Unproject(LocalToCanvasMatrix(), canvasPoint);
}

void RectTransform::GetCanvasCorners(Vector2 (&corners)[4]) const {
  const Geometry g = Compute();
  const glm::mat3& m = g.toCanvas;
  const Vector2 min = -g.size * pivot_, max = min + g.size;
  const Vector2 local[4] = {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}};
  for (int i = 0; i < 4; ++i) corners[i] = Vector2(m * Vector3(local[i], 1.f));
}

bool RectTransform::ContainsCanvasPoint(const Vector2& canvasPoint) const { return Contains(Compute(), canvasPoint); }

bool RectTransform::Contains(const Geometry& g, const Vector2& canvasPoint) const {
  // Shifts the origin from the pivot to the bottom-left corner, so the bounds run from 0 to the
  // size. A negative size contains no point.
  const Vector2 p = Unproject(g.toCanvas, canvasPoint) + g.size * pivot_;
  return p.x >= 0.f && p.x <= g.size.x && p.y >= 0.f && p.y <= g.size.y;  // false for NaN
}

}  // namespace engine
