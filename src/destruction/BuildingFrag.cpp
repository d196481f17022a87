#include "destruction/BuildingFrag.h"

#include "core/GameManager.h"
#include "destruction/Building.h"
#include "destruction/Debris.h"
#include "platform/effects/DestructibleFragment.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(BuildingFrag) {
  type.Field("originScale", &BuildingFrag::originScale)
      .Field("hp", &BuildingFrag::hp)
      .Field("maxHP", &BuildingFrag::maxHP)
      .Field("building", &BuildingFrag::building)
      .Operation("Break", &BuildingFrag::Break);
}

void BuildingFrag::Awake() {
  originScale = transform().LocalScale();
  Building* owner = GetComponentInParent<Building>(true);
  building = engine::Ref<Building>(owner);
  if (!owner) return;
  hp = owner->fragHp;
  maxHP = owner->fragHp;
  if (hp <= 0) Break();
}

void BuildingFrag::SetHP(int value) {
  hp = value;
  if (hp <= 0) Break();
}

void BuildingFrag::Break() {
  if (broken) return;
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (!body) return;
  broken = true;
  engine::Runtime& rt = runtime();

  body->SetIsKinematic(false);
  const engine::Vector3 direction = rt.random().OnUnitSphere();
  body->SetVelocity(direction * rt.random().Range(BREAK_SPEED_MIN, BREAK_SPEED_MAX));

  // Without a "Debris" layer the piece keeps its own rather than landing on an arbitrary one.
  const int debrisLayer = rt.physicsSettings().NameToLayer("Debris");
  if (debrisLayer >= 0) gameObject().SetLayer(debrisLayer);

  // Without a game manager or its container the piece still leaves the building, for the scene root.
  engine::GameObject* container = nullptr;
  if (GameManager* manager = GameManager::instance.Get()) container = manager->DebrisArea();
  transform().SetParent(container ? &container->transform() : nullptr, true);

  // A fragment outside any building shrinks away like one of a building that keeps no rubble.
  const Building* owner = building.Get();
  const float preserveRate = owner ? owner->debrisPreserveRate : 0.f;
  if (rt.random().Value() > preserveRate) gameObject().AddComponent<Debris>();

  rt.Destroy(*this);
  if (auto* fragment = GetComponent<engine::DestructibleFragment>()) rt.Destroy(*fragment);
}

}  // namespace game
