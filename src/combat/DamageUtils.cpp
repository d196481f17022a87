/*
 * Finds what a blast touches and turns distance into whole points of damage. Callers first fill a
 * list with Overlap, then pass it to DamageFragments or walk it themselves using Falloff; the
 * functions keep no state of their own.
 */
#include "combat/DamageUtils.h"

#include <cmath>

#include "core/DataManager.h"
#include "core/LayerMaskUtils.h"
#include "destruction/BuildingFrag.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/runtime/Runtime.h"

namespace game {

float DamageUtils::Falloff(float distance, float radius) {
  // Written as a negated comparison so that a NaN radius is rejected as well.
  if (!(radius > 0.f)) return 0.f;
  return engine::math::Clamp01(1.f - distance / radius);
}

int DamageUtils::FalloffDamage(float distance, float radius, float amount) {
  // At distance 3 in a radius of 4 the falloff is 0.25, so an amount of 10 costs ceil(2.5) = 3.
  return static_cast<int>(std::ceil(Falloff(distance, radius) * amount));
}

void DamageUtils::Overlap(const engine::Vector3& center, float radius, engine::ColliderList& out) {
  // Cleared before the radius test, so a reused list holds no old hits even when no query is made.
  out.clear();
  if (!(radius > 0.f)) return;
  engine::Runtime::Current().physics().OverlapSphere(center, radius, out);
}

bool DamageUtils::IsBuildingFragment(const engine::GameObject& object) {
  return LayerMaskUtils::Includes(DataManager::GlobalData().buildingLayerMask, object.Layer()) &&
         object.GetComponent<BuildingFrag>() != nullptr;
}

bool DamageUtils::DamageFragment(engine::GameObject& object, int damage) {
  BuildingFrag* frag = object.GetComponent<BuildingFrag>();
  if (!frag) return false;
  frag->SetHP(frag->HP() - damage);
  return true;
}

void DamageUtils::DamageFragments(const engine::ColliderList& hits, const engine::Vector3& p,
                                  float falloffRadius, int amount) {
  for (const auto& hit : hits) {
    engine::Collider* collider = hit.Get();
    // A Ref can become empty during the loop, when breaking one fragment destroys another.
    if (!collider || !IsBuildingFragment(collider->gameObject())) continue;
    // Needs no null check, because IsBuildingFragment has just found this component.
    BuildingFrag* frag = collider->gameObject().GetComponent<BuildingFrag>();
    const float d = engine::math::Distance(frag->transform().Position(), p);
    frag->SetHP(frag->HP() - FalloffDamage(d, falloffRadius, static_cast<float>(amount)));
  }
}

}  // namespace game
