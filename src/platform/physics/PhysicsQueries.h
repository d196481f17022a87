#pragma once

// Ray and sphere queries on one world: filtered by layer mask and trigger choice in the broadphase
// callback, so rejected objects never reach a narrow phase; each collider reported once, in a stable
// order (distance, then registration). Internal to src/platform/physics (it includes Bullet).

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/object/Ref.h"
#include "platform/physics/PhysicsScene.h"

namespace engine {

class Collider;
class PhysicsWorld;

class PhysicsQueries {
 public:
  explicit PhysicsQueries(PhysicsWorld& world);
  PhysicsQueries(const PhysicsQueries&) = delete;

  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                    std::uint32_t layerMask, bool triggers);
  void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, std::uint32_t layerMask,
                  bool triggers, std::vector<RaycastHit>& out);
  void OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask, bool triggers,
                     ColliderList& out);

 private:
  struct OverlapCallback;
  struct RayCallback;

  bool MayMatch(const btCollisionObject* object, std::uint32_t layerMask, bool triggers) const;
  bool Matches(int colliderSlot, std::uint32_t layerMask, bool triggers) const;
  RaycastHit Hit(int colliderSlot, const Vector3& origin, const Vector3& direction, float distance,
                 const btVector3& normal) const;

  PhysicsWorld& world_;
  btSphereShape probeShape_{1.f};
  btCollisionObject probe_;
  std::uint32_t queryStamp_ = 0;
};

}  // namespace engine
