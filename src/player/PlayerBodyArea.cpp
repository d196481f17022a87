/*
 * Ends the level on a trigger contact: if the other collider's object bears the portal's name,
 * GameManager, when present, is told the game is finished.
 */
#include "player/PlayerBodyArea.h"

#include "core/GameManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"

namespace game {

GRENADIER_REFLECT(PlayerBodyArea) {}

void PlayerBodyArea::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().Name() != PORTAL_NAME) return;
  if (GameManager* manager = GameManager::instance.Get()) manager->GameFinished();
}

}  // namespace game
