/*
 * Owns the physics worlds and decides which one a component belongs to. Scenes without local
 * physics share one default world, and each other scene gets its own, both built on first need by
 * WorldFor. Register puts components into those worlds, OnMovedToScene carries them across when
 * their object changes scene, and CollectChanges tells the worlds which slots have moved
 * Transforms. Queries made here go to the default world through a PhysicsScene handle, whose id
 * leads back to FindWorld.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

namespace engine {

// UseBulletMemory runs before any world is created here. The listener captures this, so it must
// not be called once the system is gone.
PhysicsSystem::PhysicsSystem(Runtime& runtime) : runtime_(runtime) {
  UseBulletMemory();
  runtime.scenes().AddSceneUnloadedListener([this](Scene& scene) { ForgetScene(scene); });
}

// Destroys the worlds in the destructor body, while the system's other members still exist, as
// each world was given a reference to this system.
PhysicsSystem::~PhysicsSystem() {
  local_.clear();
  default_.reset();
}

void PhysicsSystem::FixedStep(float dt) {
  if (default_) default_->Step(dt);
}

// Finds the scene's world or creates it. Ids count up and aren't handed back when a world goes, so
// a handle to an unloaded scene's world doesn't resolve to a newer one. The default world is built
// with a null scene.
PhysicsWorld& PhysicsSystem::WorldFor(Scene& scene) {
  if (!scene.HasLocalPhysics()) {
    if (!default_) default_ = std::make_unique<PhysicsWorld>(*this, nextWorldId_++, nullptr);
    return *default_;
  }
  for (const auto& world : local_)
    if (world->OwnScene() == &scene) return *world;
  local_.push_back(std::make_unique<PhysicsWorld>(*this, nextWorldId_++, &scene));
  return *local_.back();
}

PhysicsWorld* PhysicsSystem::FindWorld(std::uint32_t id) const {
  if (default_ && default_->Id() == id) return default_.get();
  for (const auto& world : local_)
    if (world->Id() == id) return world.get();
  return nullptr;
}

PhysicsScene PhysicsSystem::DefaultWorld() {
  if (!default_) default_ = std::make_unique<PhysicsWorld>(*this, nextWorldId_++, nullptr);
  return PhysicsScene(this, default_->Id());
}

PhysicsScene PhysicsSystem::SceneWorld(Scene& scene) { return PhysicsScene(this, WorldFor(scene).Id()); }

Vector3 PhysicsSystem::Gravity() const { return runtime_.physicsSettings().Gravity(); }

void PhysicsSystem::SetGravity(const Vector3& gravity) { runtime_.physicsSettings().SetGravity(gravity); }

std::optional<RaycastHit> PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  // DefaultWorld() would create the world; with none there is nothing to hit, so a query returns
  // without building one.
  if (!default_) return std::nullopt;
  return DefaultWorld().Raycast(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> PhysicsSystem::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                  std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  if (!default_) return {};
  return DefaultWorld().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

ColliderList PhysicsSystem::OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask,
                                                        QueryTriggerInteraction triggers) {
  if (!default_) return {};
  return DefaultWorld().OverlapSphere(center, radius, layerMask, triggers);
}

int PhysicsSystem::OverlapSphere(const Vector3& center, float radius, ColliderList& results,
                                 std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  // Cleared ahead of the early return, so the caller's buffer is empty even when no default world
  // exists.
  results.clear();
  if (!default_) return 0;
  return DefaultWorld().OverlapSphere(center, radius, results, layerMask, triggers);
}

void PhysicsSystem::SyncTransforms() {
  if (default_) default_->SyncTransforms();
}

void PhysicsSystem::Register(Collider& collider) {
  // A set world_ means the collider is already in a world, so registering twice does nothing.
  // Dormant objects are skipped as well.
  if (collider.world_ || collider.gameObject().IsDormant()) return;
  WorldFor(collider.gameObject().scene()).AddCollider(collider);
}

void PhysicsSystem::Register(Rigidbody& body) {
  if (body.world_ || body.gameObject().IsDormant()) return;
  WorldFor(body.gameObject().scene()).AddBody(body);
}

void PhysicsSystem::Register(CharacterJoint& joint) {
  if (joint.world_ || joint.gameObject().IsDormant()) return;
  WorldFor(joint.gameObject().scene()).AddJoint(joint);
}

// Gathers the registered components under root before moving any, then moves joints, bodies and
// colliders in that order. They are held as Refs because removal can run exit callbacks, which may
// destroy or unregister components still waiting in the lists; each loop therefore tests both the
// Ref and world_ again.
void PhysicsSystem::OnMovedToScene(GameObject& root) {
  std::vector<Ref<Rigidbody>> bodies;
  for (Rigidbody* rb : root.GetComponentsInChildren<Rigidbody>(true))
    if (rb->world_) bodies.emplace_back(rb);
  ColliderList colliders;
  for (Collider* c : root.GetComponentsInChildren<Collider>(true))
    if (c->world_) colliders.emplace_back(c);
  std::vector<Ref<CharacterJoint>> joints;
  for (CharacterJoint* j : root.GetComponentsInChildren<CharacterJoint>(true))
    if (j->world_) joints.emplace_back(j);
  if (bodies.empty() && colliders.empty() && joints.empty()) return;
  for (const Ref<CharacterJoint>& j : joints) {
    if (!j || !j->world_) continue;
    PhysicsWorld& target = WorldFor(j->gameObject().scene());
    // Already in the right world, as when both scenes use the default one; moving it would
    // needlessly drop its constraint.
    if (j->world_ == &target) continue;
    j->world_->RemoveJoint(*j);
    target.AddJoint(*j);
  }
  // Contacts in the old world end with exits on both sides; the new world starts afresh.
  for (const Ref<Rigidbody>& rb : bodies) {
    if (!rb || !rb->world_) continue;
    PhysicsWorld& target = WorldFor(rb->gameObject().scene());
    if (rb->world_ == &target) continue;
    rb->world_->RemoveBody(*rb);
    target.AddBody(*rb);
  }
  for (const Ref<Collider>& c : colliders) {
    if (!c || !c->world_) continue;
    PhysicsWorld& target = WorldFor(c->gameObject().scene());
    // Skips a collider that is already in the target world by the time its turn comes.
    if (c->world_ == &target) continue;
    c->world_->RemoveCollider(*c, c->IsActiveAndEnabled());
    // Checked again after the removal, whose callbacks may have destroyed the collider, disabled
    // it or registered it elsewhere.
    if (c && !c->world_ && c->IsActiveAndEnabled()) target.AddCollider(*c);
  }
}

// Passes the list of changed Transforms on to the worlds as changed body and collider slots, then
// empties it. The list is shared by all Transforms, so one pass serves every world.
void PhysicsSystem::CollectChanges() {
  const std::vector<Transform*>& changed = Transform::Changed();
  if (changed.empty()) return;
  const TypeInfo& bodyType = Rigidbody::StaticType();
  const TypeInfo& colliderType = Collider::StaticType();
  for (size_t k = 0; k < changed.size(); ++k) {
    const Transform* t = changed[k];
    // The walk from a changed ancestor covers this one (an animated skeleton lists every bone).
    bool covered = false;
    // Looks up the parents for one that is also listed. If a root and 50 bones below it all
    // changed, the bones are skipped and the subtree is walked once, from the root.
    for (const Transform* p = t->Parent(); p && !covered; p = p->Parent()) covered = p->InChangedList();
    if (covered) continue;
    // The pose of everything below it may have changed too.
    changeWalk_.assign(1, &t->gameObject());
    // Depth-first walk with an explicit stack. changeWalk_ is a member, so its capacity is kept
    // from one call to the next.
    while (!changeWalk_.empty()) {
      const GameObject* o = changeWalk_.back();
      changeWalk_.pop_back();
      for (const auto& c : o->Components()) {
        const TypeInfo& type = c->Type();
        if (type.IsA(bodyType)) {
          const auto& rb = static_cast<const Rigidbody&>(*c);
          // Components without a world have no valid slot to report, so they are passed over.
          if (rb.world_) rb.world_->NoteBodyChanged(rb.slot_);
        } else if (type.IsA(colliderType)) {
          const auto& collider = static_cast<const Collider&>(*c);
          if (collider.world_) collider.world_->NoteColliderChanged(collider.slot_);
        }
      }
      for (size_t i = 0; i < o->ChildCount(); ++i) changeWalk_.push_back(&o->Child(i));
    }
  }
  // Cleared after all the walks, because the ancestor test above relies on InChangedList() for
  // every entry.
  Transform::ClearChanged();
}

// Runs when a scene unloads and destroys its own world, if it had one. The default world isn't in
// local_ and stays.
void PhysicsSystem::ForgetScene(Scene& scene) {
  local_.erase(std::remove_if(local_.begin(), local_.end(),
                              [&](const std::unique_ptr<PhysicsWorld>& w) { return w->OwnScene() == &scene; }),
               local_.end());
}

}  // namespace engine
