/*
 * Spawns its pieces in a single pass in Start: it draws a count, then for each piece draws a
 * template, creates it under the debris container and overwrites its position, scale and rotation.
 * Nothing is tracked afterwards, so the pieces do not depend on this component once made.
 */
#include "destruction/FXDebrisExplosion.h"

#include "core/GameManager.h"
#include "core/VectorUtils.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(FXDebrisExplosion) {
  type.Field("debrisCount", &FXDebrisExplosion::debrisCount)
      .Field("sizeRange", &FXDebrisExplosion::sizeRange)
      .Field("debrisPrefabs", &FXDebrisExplosion::debrisPrefabs);
}

void FXDebrisExplosion::Start() {
  const int n = VectorUtils::Random(debrisCount);
  // A copy: the pieces' hooks may edit this component.
  const std::vector<engine::Ref<engine::GameObject>> prefabs = debrisPrefabs;
  if (n <= 0 || prefabs.empty()) return;
  engine::Runtime& rt = runtime();
  // Read once before the loop, so a piece's hook that moves this object cannot shift the pieces
  // that follow.
  const engine::Vector3 origin = transform().Position();
  const int templates = static_cast<int>(prefabs.size());
  for (int i = 0; i < n; ++i) {
    // Looked up per piece: a piece's hooks may remove the container.
    engine::GameObject* container = nullptr;
    if (GameManager* manager = GameManager::instance.Get()) container = manager->DebrisArea();
    const engine::GameObject* original = prefabs[static_cast<size_t>(rt.random().Range(0, templates))].Get();
    if (!original) continue;  // a missing template spawns nothing, the others still come
    // Without a container the piece is created with no parent.
    engine::GameObject& piece = rt.Instantiate(*original, container ? &container->transform() : nullptr);
    engine::Transform& t = piece.transform();
    // The position is set in world space, so where the container stands does not matter, while the
    // scale and angles below are relative to it.
    t.SetPosition(origin);
    // Separate draws in x, y, z order stretch the piece unevenly and replace the template's own
    // scale.
    const float sx = VectorUtils::Random(sizeRange);
    const float sy = VectorUtils::Random(sizeRange);
    const float sz = VectorUtils::Random(sizeRange);
    t.SetLocalScale({sx, sy, sz});
    const float ax = rt.random().Range(0.f, 360.f);
    const float ay = rt.random().Range(0.f, 360.f);
    const float az = rt.random().Range(0.f, 360.f);
    t.SetLocalEulerAngles({ax, ay, az});
  }
}

}  // namespace game
