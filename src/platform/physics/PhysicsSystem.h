#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsScene.h"

namespace engine {

class Runtime;
class Scene;
class GameObject;
class Collider;
class Rigidbody;
class CharacterJoint;
class PhysicsWorld;

// The physics worlds: one default world shared by every scene without local physics, advanced by the
// fixed step, and one world per scene created with LocalPhysicsMode::Physics3D, advanced only by its
// PhysicsScene::Simulate. Layers and the collision matrix come from runtime.physicsSettings().
//
// Callbacks: after each step of a world, trigger exits, then trigger entries, then collision entries,
// each in the order the colliders joined the world. Each goes to the active, enabled components of the
// collider's object and, when different, of its Rigidbody's object. A contact needs a Rigidbody
// (kinematic counts) on at least one side and layers the matrix lets meet. A contact that ends because
// a collider leaves the world (disabled, deactivated, destroyed, moved to another world) gets its exit
// at once; the leaving collider's own object hears it only when the collider was switched off while
// its object stays active.
//
// Queries on this class ask the default world. They see the poses of the last step, plus colliders
// added or removed since (SyncTransforms brings code's moves in earlier).
class PhysicsSystem {
 public:
  explicit PhysicsSystem(Runtime& runtime);
  ~PhysicsSystem();
  PhysicsSystem(const PhysicsSystem&) = delete;

  // The fixed step of the default world, then its trigger and collision callbacks.
  void FixedStep(float dt);

  PhysicsScene DefaultWorld();
  // The world of a scene: its own for a scene with local physics, the default one otherwise.
  PhysicsScene SceneWorld(Scene& scene);

  Vector3 Gravity() const;
  void SetGravity(const Vector3& gravity);
  // Whether queries with QueryTriggerInteraction::UseGlobal report triggers (true by default).
  bool QueriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    std::uint32_t layerMask = kDefaultRaycastLayers,
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     std::uint32_t layerMask = kDefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  ColliderList OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask = kAllLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  int OverlapSphere(const Vector3& center, float radius, ColliderList& results,
                    std::uint32_t layerMask = kAllLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Moves static and kinematic colliders of the default world to their Transforms now, so that queries
  // between steps see code's moves.
  void SyncTransforms();

  // --- engine internals ---
  Runtime& runtime() const { return runtime_; }
  void Register(Collider& collider);
  void Register(Rigidbody& body);
  void Register(CharacterJoint& joint);
  // After a root object changed scene: its bodies and colliders change world when the scenes' worlds
  // differ.
  void OnMovedToScene(GameObject& root);
  // A scene is being unloaded: its own world goes.
  void ForgetScene(Scene& scene);
  PhysicsWorld* FindWorld(std::uint32_t id) const;
  PhysicsWorld& WorldFor(Scene& scene);
  // Hands the Transforms changed since the last call (and their subtrees) to the worlds their bodies
  // and colliders belong to, which then sync only those.
  void CollectChanges();

 private:
  Runtime& runtime_;
  std::uint32_t nextWorldId_ = 1;
  std::unique_ptr<PhysicsWorld> default_;
  std::vector<std::unique_ptr<PhysicsWorld>> local_;
  bool queriesHitTriggers_ = true;
  std::vector<const GameObject*> changeWalk_;  // reused by CollectChanges
};

}  // namespace engine
