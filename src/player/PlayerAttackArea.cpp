/*
 * Maintains a list of attackable components from trigger contacts. Enter and exit apply the same
 * layer test and the same AttackableOf lookup, so an exit finds the entry its enter added, and
 * Update turns the list into the hasTarget flag.
 */
#include "player/PlayerAttackArea.h"

#include <algorithm>

#include "combat/IAttackable.h"
#include "core/LayerMaskUtils.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"

namespace game {

GRENADIER_REFLECT(PlayerAttackArea) {
  type.Field("layerMask", &PlayerAttackArea::layerMask);
}

// Returns the first component that implements IAttackable, as a Component so that a Ref can hold
// it, or null if there is none.
engine::Component* PlayerAttackArea::AttackableOf(const engine::GameObject& object) {
  for (const auto& component : object.Components())
    if (dynamic_cast<IAttackable*>(component.get())) return component.get();
  return nullptr;
}

void PlayerAttackArea::Start() {
  targets.clear();
}

void PlayerAttackArea::OnTriggerEnter(engine::Collider& other) {
  if (!LayerMaskUtils::Includes(layerMask, other.gameObject().Layer())) return;
  if (engine::Component* attackable = AttackableOf(other.gameObject())) targets.emplace_back(attackable);
}

void PlayerAttackArea::OnTriggerExit(engine::Collider& other) {
  if (!LayerMaskUtils::Includes(layerMask, other.gameObject().Layer())) return;
  engine::Component* attackable = AttackableOf(other.gameObject());
  if (!attackable) return;
  auto it = std::find_if(targets.begin(), targets.end(),
                         [attackable](const engine::Ref<engine::Component>& t) { return t.Get() == attackable; });
  if (it != targets.end()) targets.erase(it);
}

void PlayerAttackArea::Update() {
  // Refreshed once per Update, so a contact shows in the flag only from the next Update on.
  hasTarget = !targets.empty();
}

}  // namespace game
