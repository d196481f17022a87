#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace game {

// A burst of debris: when its object first becomes active it scatters a random number of randomly
// picked pieces into the debris container at its position, each sized per axis and turned at random.
// What the pieces do next is up to their templates.
class FXDebrisExplosion : public engine::Component {
  GRENADIER_OBJECT(FXDebrisExplosion, engine::Component)

 public:
  void Start() override;

  engine::Vector2Int debrisCount{0, 0};
  engine::Vector2 sizeRange{1.f, 1.f};
  std::vector<engine::Ref<engine::GameObject>> debrisPrefabs;
};

}  // namespace game
