/*
 * Answers whether the soldier is visible at this moment, keeping no state between calls. One ray
 * goes from the head to the player's centre, and the angle is tested only if that ray lands on the
 * Player layer first. A missing manager, player or head counts as not seen.
 */
#include "combat/EnemyRaycaster.h"

#include "core/GameManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/runtime/Runtime.h"
#include "player/Player.h"

namespace game {

GRENADIER_REFLECT(EnemyRaycaster) {
  type.Field("head", &EnemyRaycaster::head).Field("fov", &EnemyRaycaster::fov).Field("layermask", &EnemyRaycaster::layermask);
}

bool EnemyRaycaster::HasSightOfPlayer() const {
  const GameManager* manager = GameManager::instance.Get();
  const Player* player = manager ? manager->player.Get() : nullptr;
  const engine::Transform* eye = head.Get();
  if (!player || !eye) return false;
  const engine::Vector3 from = eye->Position();
  const engine::Vector3 to = player->CenterPos();
  const auto hit = runtime().physics().Raycast(from, to - from, SIGHT_DISTANCE, layermask.value,
                                               engine::QueryTriggerInteraction::Ignore);
  if (!hit || !hit->collider) return false;
  if (hit->collider->gameObject().Layer() != runtime().physicsSettings().NameToLayer("Player")) return false;
  engine::Vector3 toPlayer = to - from;
  engine::Vector3 forward = eye->Forward();
  // Height is dropped from both vectors, so a soldier above or below is judged by bearing alone.
  // The default fov of 180 accepts bearings less than 90 degrees to either side.
  toPlayer.y = 0.f;
  forward.y = 0.f;
  return engine::math::Angle(toPlayer, forward) < fov * 0.5f;
}

}  // namespace game
