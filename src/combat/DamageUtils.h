#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Ref.h"
#include "platform/physics/ColliderList.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {

// What bombs and bullets share when they hurt things: the linear falloff of a blast, the sphere
// query that finds its victims, and the damage of a building fragment.
class DamageUtils {
 public:
  // clamp01(1 - distance / radius); 0 for a radius that is not positive, so a degenerate blast
  // harms nothing instead of dividing by zero.
  static float Falloff(float distance, float radius);
  // ceil(Falloff × amount): any reach inside the radius costs at least 1.
  static int FalloffDamage(float distance, float radius, float amount);

  // Every collider touching the sphere (all layers, triggers as the physics settings say); Refs,
  // since the damage that follows calls into game code, which may destroy what the query found.
  static void Overlap(const engine::Vector3& center, float radius, engine::ColliderList& out);

  // Whether the object is a building fragment on a building layer (GlobalData.buildingLayerMask).
  static bool IsBuildingFragment(const engine::GameObject& object);
  // Lowers a fragment's health by damage and breaks it at 0 or less; false when the object carries
  // no fragment.
  static bool DamageFragment(engine::GameObject& object, int damage);
  // The fragment pass of a blast at p: every found building fragment, in query order, loses
  // FalloffDamage(its distance to p, falloffRadius, amount).
  static void DamageFragments(const engine::ColliderList& hits, const engine::Vector3& p,
                              float falloffRadius, int amount);

  DamageUtils() = delete;
};

}  // namespace game
