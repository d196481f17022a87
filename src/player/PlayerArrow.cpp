/*
 * Keeps the guide arrow under the soldier and turns it to the current goal. Each Update asks
 * GameManager whether enemies are left and CameraManager what is in view, then sets visibility,
 * colour, portal state and direction from the answers. Without a GameManager it does nothing.
 */
#include "player/PlayerArrow.h"

#include "combat/Enemy.h"
#include "core/CameraManager.h"
#include "core/GameManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "player/Player.h"

namespace game {

GRENADIER_REFLECT(PlayerArrow) {}

void PlayerArrow::Awake() {
  spriteRenderer = GetComponentInChildren<engine::SpriteRenderer>(true);
}

void PlayerArrow::Update() {
  GameManager* manager = GameManager::instance.Get();
  if (!manager) return;
  if (const Player* soldier = manager->player.Get()) {
    const engine::Vector3 p = soldier->transform().Position();
    transform().SetPosition({p.x, HEIGHT, p.z});
  }
  const bool enemiesLeft = manager->AnyEnemy([](Enemy&) { return true; });
  const CameraManager* camera = CameraManager::instance.Get();
  // Any enemy in view hides the arrow, while a visible portal hides it only once no enemies are
  // left. Without a camera manager the arrow stays shown.
  const bool hidden = camera && (camera->HasEnemyInCamera() || (!enemiesLeft && camera->HasPortalInCamera()));
  if (engine::SpriteRenderer* sprite = spriteRenderer.Get()) {
    sprite->SetEnabled(!hidden);
    sprite->SetColor(enemiesLeft ? ENEMY_COLOR : PORTAL_COLOR);
  }
  // Comes before the early return so the portal is switched even while the arrow is hidden.
  manager->SetPortalEnabled(!enemiesLeft);
  if (hidden) return;
  if (const Enemy* nearest = manager->NearestEnemy()) {
    const engine::Vector3 e = nearest->transform().Position();
    // Aiming at the arrow's own height keeps it level.
    transform().LookAt({e.x, HEIGHT, e.z});
  } else if (const engine::GameObject* portal = manager->portalObject.Get()) {
    transform().LookAt(portal->transform().Position());
  }
}

}  // namespace game
