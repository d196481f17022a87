#pragma once

#include <vector>

#include "platform/object/Component.h"

namespace game {

class Item;
class Player;

// The soldier's collect trigger: items inside it are handed to the soldier as soon as they stop
// rejecting pick-up. One that leaves while still rejecting is forgotten until it enters again.
class PlayerCollectArea : public engine::Component {
  GRENADIER_OBJECT(PlayerCollectArea, engine::Component)

 public:
  size_t WaitingCount() const { return items.size(); }

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  engine::Ref<Player> player;
  std::vector<engine::Ref<Item>> items;
};

}  // namespace game
