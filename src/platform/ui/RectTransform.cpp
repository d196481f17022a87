#include "platform/ui/RectTransform.h"

#include "platform/object/GameObject.h"

namespace engine {

GRENADIER_REFLECT(RectTransform) {
  type.Field("anchoredPosition", &RectTransform::anchoredPosition_)
      .Field("sizeDelta", &RectTransform::sizeDelta_)
      .Field("anchorMin", &RectTransform::anchorMin_)
      .Field("anchorMax", &RectTransform::anchorMax_)
      .Field("pivot", &RectTransform::pivot_);
}

RectTransform* RectTransform::ParentRect() const {
  const GameObject* parent = gameObject().Parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::RectSize() const {
  const RectTransform* parent = ParentRect();
  const Vector2 parentSize = parent ? parent->RectSize() : Vector2(0.f);
  return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
}

}  // namespace engine
