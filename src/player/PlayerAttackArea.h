#pragma once

#include <vector>

#include "platform/object/Component.h"
#include "platform/object/LayerMask.h"

namespace game {

class IAttackable;

// Keeps the attackable things inside its trigger, on the layers of layerMask.
class PlayerAttackArea : public engine::Component {
  GRENADIER_OBJECT(PlayerAttackArea, engine::Component)

 public:
  engine::LayerMask layerMask{0xffffffffu};
  // Held as the components that implement IAttackable, so a destroyed one reads as missing.
  std::vector<engine::Ref<engine::Component>> targets;
  bool hasTarget = false;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  static engine::Component* AttackableOf(const engine::GameObject& object);
};

}  // namespace game
