/*
 * Turns a stored system pointer and world id into calls on a live physics world. Each operation
 * looks the world up again through World(), then forwards to it or returns an empty result.
 * Queries first reduce the three-way trigger choice to a bool, as the world's own queries take no
 * UseGlobal.
 */
#include "platform/physics/PhysicsScene.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {

namespace {
bool HitsTriggers(const PhysicsSystem& system, QueryTriggerInteraction triggers) {
  switch (triggers) {
    case QueryTriggerInteraction::Ignore: return false;
    case QueryTriggerInteraction::Collide: return true;
    case QueryTriggerInteraction::UseGlobal: break;
  }
  // Reached for UseGlobal, so the system's setting is read at the time of each query.
  return system.QueriesHitTriggers();
}
}  // namespace

// Needs a collider that still exists; test the Ref first on a hit that was kept.
Transform& RaycastHit::transform() const { return collider->transform(); }

// Looked up by id instead of holding a pointer, because a scene's world is destroyed when the
// scene unloads.
PhysicsWorld* PhysicsScene::World() const { return system_ ? system_->FindWorld(id_) : nullptr; }

bool PhysicsScene::IsValid() const { return World() != nullptr; }

bool PhysicsScene::IsHandStepped() const {
  PhysicsWorld* world = World();
  return world && world->HandStepped();
}

void PhysicsScene::Simulate(float step) const {
  PhysicsWorld* world = World();
  if (!world) return;
  // The default world is advanced by PhysicsSystem::FixedStep, so stepping it here as well would
  // move it twice. The call logs an error and changes nothing.
  if (!world->HandStepped()) {
    system_->runtime().log().LogError("only a scene's own physics world is simulated by hand");
    return;
  }
  world->Step(step);
}

std::optional<RaycastHit> PhysicsScene::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
  PhysicsWorld* world = World();
  if (!world) return std::nullopt;
  return world->Raycast(origin, direction, maxDistance, layerMask, HitsTriggers(*system_, triggers));
}

std::vector<RaycastHit> PhysicsScene::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
  std::vector<RaycastHit> hits;
  if (PhysicsWorld* world = World())
    world->RaycastAll(origin, direction, maxDistance, layerMask, HitsTriggers(*system_, triggers), hits);
  return hits;
}

ColliderList PhysicsScene::OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask,
                                                       QueryTriggerInteraction triggers) const {
  ColliderList results;
  OverlapSphere(center, radius, results, layerMask, triggers);
  return results;
}

int PhysicsScene::OverlapSphere(const Vector3& center, float radius, ColliderList& results,
                                std::uint32_t layerMask, QueryTriggerInteraction triggers) const {
  // Cleared before the lookup, so a handle without a world leaves an empty buffer and returns 0
  // instead of showing earlier results.
  results.clear();
  if (PhysicsWorld* world = World())
    world->OverlapSphere(center, radius, layerMask, HitsTriggers(*system_, triggers), results);
  return static_cast<int>(results.size());
}

}  // namespace engine
