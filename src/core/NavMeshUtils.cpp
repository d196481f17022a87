/*
 * Finds a random navigable position by trial: it draws points in a sphere and takes the first that
 * snaps to the mesh.
 */
#include "core/NavMeshUtils.h"

#include "platform/navigation/NavigationSystem.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(NavMeshUtils) {}

bool NavMeshUtils::RandomPoint(const engine::Vector3& center, float range, engine::Vector3& result) {
  engine::Runtime& runtime = engine::Runtime::Current();
  for (int i = 0; i < kAttempts; ++i) {
    const engine::Vector3 candidate = center + runtime.random().InsideUnitSphere() * range;
    if (const auto hit =
            runtime.navigation().SamplePosition(candidate, kSampleDistance, engine::kAllNavMeshAreas)) {
      // The snapped point may lie slightly outside the sphere, since snapping can move it by up to
      // kSampleDistance.
      result = hit->position;
      return true;
    }
  }
  result = engine::Vector3(0.f);
  return false;
}

}  // namespace game
