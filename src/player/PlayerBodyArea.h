#pragma once

#include "platform/object/Component.h"

namespace game {

// The soldier's body trigger: touching the object named exactly "Portal" finishes the level.
class PlayerBodyArea : public engine::Component {
  GRENADIER_OBJECT(PlayerBodyArea, engine::Component)

 public:
  static constexpr const char* PORTAL_NAME = "Portal";

  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
