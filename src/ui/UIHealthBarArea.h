#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/object/Transform.h"

namespace game {

class UIHealthBarHUD;

// Makes the world-anchored health bars: one copy of `healthBarPrefab` (a UIHealthBarHUD with a
// UISceneAnchor) per request, under this area.
class UIHealthBarArea : public engine::Component {
  GRENADIER_OBJECT(UIHealthBarArea, engine::Component)

 public:
  engine::Ref<engine::GameObject> healthBarPrefab;

  // A new bar following target (at offset from it); null without a template or when the template
  // has no UIHealthBarHUD.
  UIHealthBarHUD* AddHealthBar(engine::Transform& target, const engine::Vector3& offset);
};

}  // namespace game
