/*
 * Answers view questions by projecting a world position through the camera and testing the
 * resulting viewport point. The enemy and portal queries take their objects from
 * GameManager::instance and answer false while it is missing.
 */
#include "core/CameraManager.h"

#include "combat/Enemy.h"
#include "core/GameManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"

namespace game {

GRENADIER_REFLECT(CameraManager) {
  type.Field("main", &CameraManager::main);
}

engine::Ref<CameraManager> CameraManager::instance;

void CameraManager::Awake() {
  instance = engine::Ref<CameraManager>(this);
}

bool CameraManager::IsInView(const engine::Vector3& p, float farClipPlane) {
  // The z test is needed besides x and y, because a point behind the camera can still project into
  // 0..1. With a far distance of 10, (0.5, 0.5, 12) is out of view.
  return p.z >= 0.f && p.x >= 0.f && p.x <= 1.f && p.y >= 0.f && p.y <= 1.f && p.z <= farClipPlane;
}

bool CameraManager::IsInView(const engine::Vector3& worldPosition) const {
  const engine::Camera* camera = main.Get();
  return camera && IsInView(camera->WorldToViewportPoint(worldPosition), camera->FarClipPlane());
}

bool CameraManager::HasEnemyInCamera() const {
  const GameManager* manager = GameManager::instance.Get();
  if (!manager) return false;
  return manager->AnyEnemy([this](Enemy& enemy) { return IsInView(enemy.transform().Position()); });
}

bool CameraManager::HasPortalInCamera() const {
  const GameManager* manager = GameManager::instance.Get();
  const engine::GameObject* portal = manager ? manager->portalObject.Get() : nullptr;
  return portal && IsInView(portal->transform().Position());
}

}  // namespace game
