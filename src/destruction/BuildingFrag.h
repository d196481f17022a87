#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace game {

class Building;

// One pre-cut piece of a Building: a collider and a kinematic Rigidbody hold it in place until its
// health reaches 0. Breaking frees the body with a random kick, moves the piece to the "Debris" layer
// and the debris container, and leaves it as rubble or as shrinking Debris; the piece then stops being
// a fragment (this component and the package's DestructibleFragment go at the end of the frame).
class BuildingFrag : public engine::Component {
  GRENADIER_OBJECT(BuildingFrag, engine::Component)

 public:
  static constexpr float BREAK_SPEED_MIN = 0.1f;
  static constexpr float BREAK_SPEED_MAX = 5.f;

  // Takes the building's fragment health; a building with none breaks its fragments at once.
  void Awake() override;

  int HP() const { return hp; }
  // Stores the value and breaks the piece when it is 0 or less.
  void SetHP(int value);
  // Breaks the piece once; without a Rigidbody it does nothing (and may be tried again later).
  void Break();
  bool IsBroken() const { return broken; }

  engine::Vector3 originScale{1.f};
  int hp = 100;
  int maxHP = 100;
  engine::Ref<Building> building;

 private:
  // Set by the first Break: until the end of the frame the component still exists, and a second
  // blast in the same frame must not kick the piece again or give it a second Debris.
  bool broken = false;
};

}  // namespace game
