#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Ref.h"
#include "platform/physics/ColliderList.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class PhysicsSystem;
class PhysicsWorld;

// Whether a query reports trigger colliders; UseGlobal follows PhysicsSystem::QueriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
// Every layer but 2, "Ignore Raycast": the default of ray casts.
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);

struct RaycastHit {
  Vector3 point{0.f};
  Vector3 normal{0.f};
  float distance = 0.f;
  // Refs, so that a hit kept for later reads as missing once its collider is destroyed.
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the collider's body, or missing
  Transform& transform() const;
};

// A handle to one physics world: the default one that the fixed step advances, or the own world of a
// scene created with LocalPhysicsMode::Physics3D, which only Simulate advances. Cheap to copy; a
// handle whose world has gone reads as invalid and does nothing.
class PhysicsScene {
 public:
  PhysicsScene() = default;

  bool IsValid() const;
  // True for a scene's own world; false for the default world.
  bool IsHandStepped() const;
  // One step of this world (only for a hand-stepped world): bodies move, Transforms follow, and the
  // trigger and collision callbacks run.
  void Simulate(float step) const;

  // The nearest hit along the ray within maxDistance. The direction need not be normalised.
  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    std::uint32_t layerMask = kDefaultRaycastLayers,
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Every collider the ray passes through, nearest first.
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     std::uint32_t layerMask = kDefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Every collider touching the sphere, each once, in the order they joined the world.
  ColliderList OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask = kAllLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // The same into a caller's buffer (cleared first); returns the count.
  int OverlapSphere(const Vector3& center, float radius, ColliderList& results,
                    std::uint32_t layerMask = kAllLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

  friend bool operator==(const PhysicsScene& a, const PhysicsScene& b) {
    return a.system_ == b.system_ && a.id_ == b.id_;
  }

 private:
  friend class PhysicsSystem;
  PhysicsScene(PhysicsSystem* system, std::uint32_t id) : system_(system), id_(id) {}
  PhysicsWorld* World() const;

  PhysicsSystem* system_ = nullptr;
  std::uint32_t id_ = 0;
};

}  // namespace engine
