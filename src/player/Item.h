#pragma once

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"

namespace game {

class Player;

// The kinds of item (the item class's own Type() is its reflected type, so the enumeration lives
// beside it).
enum class ItemType { DogTag = 2, DogTagGold = 4 };
GRENADIER_ENUM(ItemType, {"DogTag", 2}, {"DogTagGold", 4})

// A dropped item (a dog tag): it tumbles, spins, rejects pick-up for its first second, and once the
// soldier's collect area hands it over it stops being physical, shrinks and glides into the
// soldier's collect point, where it is credited and removed. Below height -2 it is lost.
class Item : public engine::Component {
  GRENADIER_OBJECT(Item, engine::Component)

 public:
  static constexpr float COLLECTED_MOVE_LERP = 10.f;
  static constexpr float COLLECTED_THRESHOLD = 1.f;
  static constexpr float REJECT_TIME = 1.f;
  static constexpr float SPIN_SPEED = 60.f;
  static constexpr float FALL_OUT_HEIGHT = -2.f;

  ItemType type = ItemType::DogTag;
  int amount = 0;
  engine::Ref<engine::GameObject> backpackItemPrefab;

  Player* Collecter() const;
  // With a soldier the body turns kinematic and the item shrinks away (TweenScale.Out).
  void SetCollecter(Player* player);
  bool IsRejecting() const { return rejectTimer < REJECT_TIME; }

  void Start() override;
  void Update() override;

 private:
  engine::Ref<Player> collecter;
  bool destroyed = false;
  float rejectTimer = 0.f;
};

}  // namespace game
