/*
 * Lays out a row in two passes: the first collects the active child rectangles and sums their
 * widths, the second turns that total into anchors and positions. Child sizes are read but not
 * changed, so a row wider than the padded area overflows it. The results go into each child's
 * RectTransform, which derives its rectangle from them when asked.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include <vector>

#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace engine {

GRENADIER_REFLECT_STRUCT(RectOffset) {
  type.Field("left", &RectOffset::left)
      .Field("right", &RectOffset::right)
      .Field("top", &RectOffset::top)
      .Field("bottom", &RectOffset::bottom);
}

GRENADIER_REFLECT(HorizontalLayoutGroup) {
  type.Field("padding", &HorizontalLayoutGroup::padding)
      .Field("spacing", &HorizontalLayoutGroup::spacing)
      .Field("childAlignment", &HorizontalLayoutGroup::childAlignment)
      .Field("childScaleWidth", &HorizontalLayoutGroup::childScaleWidth)
      .Field("childScaleHeight", &HorizontalLayoutGroup::childScaleHeight);
}

void HorizontalLayoutGroup::SetLayoutHorizontal() {
  ++rebuildCount_;
  struct Item {
    RectTransform* rect;
    Vector2 size;  // as laid out, scale included where asked
  };
  std::vector<Item> items;
  float total = 0.f;
  const GameObject& self = gameObject();
  for (size_t i = 0; i < self.ChildCount(); ++i) {
    GameObject& child = self.Child(i);
    auto* rect = child.ActiveSelf() ? child.GetComponent<RectTransform>() : nullptr;
    if (!rect) continue;
    const Vector3 scale = rect->LocalScale();
    // The size delta alone is the child's full size here, because the second pass puts both of its
    // anchors at one point.
    const Vector2 size = rect->SizeDelta() * Vector2(childScaleWidth ? scale.x : 1.f, childScaleHeight ? scale.y : 1.f);
    // Spacing goes only between children: widths 10 and 20 with spacing 5 total 35.
    total += (items.empty() ? 0.f : spacing) + size.x;
    items.push_back({rect, size});
  }
  const auto* own = self.GetComponent<RectTransform>();
  const Vector2 area = (own ? own->RectSize() : Vector2(0.f)) -
                       Vector2(padding.left + padding.right, padding.top + padding.bottom);
  const int alignment = static_cast<int>(childAlignment);
  // TextAnchor counts in rows of three: MiddleRight is 5, so 5 % 3 = 2 gives alignX 1 and 5 / 3 =
  // 1 gives alignY 0.5.
  const float alignX = (alignment % 3) * 0.5f;  // left, centre, right
  const float alignY = (alignment / 3) * 0.5f;  // upper, middle, lower
  float x = padding.left + (area.x - total) * alignX;
  for (const Item& item : items) {
    // Children hang from the group's top-left corner, as the pivot-relative offsets below assume.
    item.rect->SetAnchorMin({0.f, 1.f});
    item.rect->SetAnchorMax({0.f, 1.f});
    const Vector2 pivot = item.rect->Pivot();
    const float top = padding.top + (area.y - item.size.y) * alignY;
    // y grows upward from the top-left anchor, hence the minus signs: top 10, height 20 and pivot
    // 0.5 put the pivot at -20.
    item.rect->SetAnchoredPosition({x + item.size.x * pivot.x, -top - item.size.y * (1.f - pivot.y)});
    x += item.size.x + spacing;
  }
}

}  // namespace engine
