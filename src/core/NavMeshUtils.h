#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace game {

class NavMeshUtils : public engine::Component {
  GRENADIER_OBJECT(NavMeshUtils, engine::Component)

 public:
  static constexpr int kAttempts = 30;
  static constexpr float kSampleDistance = 1.f;

  // A random point on the navigation mesh near center: up to kAttempts candidates drawn inside the
  // sphere of radius range, each snapped to the mesh within kSampleDistance over all areas. When
  // none lands on the mesh, result is zero and the answer false.
  static bool RandomPoint(const engine::Vector3& center, float range, engine::Vector3& result);
};

}  // namespace game
