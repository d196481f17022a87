#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace game {

// Shows short floating numbers at world positions: a copy of the template registered for the kind,
// placed over the point on the canvas, animates itself and goes.
class UIHudArea : public engine::Component {
  GRENADIER_OBJECT(UIHudArea, engine::Component)

 public:
  // The kinds of floating number (named HudType: every object's Type() is its reflected type).
  enum class HudType { AddPoint = 0 };
  struct PrefabInfo {
    GRENADIER_STRUCT(PrefabInfo)
    HudType type = HudType::AddPoint;
    engine::Ref<engine::GameObject> prefab;  // carries a UIHudItem
  };

  std::vector<PrefabInfo> prefabInfos;

  // Nothing for a kind without a template.
  void Add(int value, const engine::Vector2& worldPos, HudType type);
};

GRENADIER_ENUM(UIHudArea::HudType, {"AddPoint", 0})

}  // namespace game
