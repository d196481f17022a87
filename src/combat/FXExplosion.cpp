/*
 * Gives nearby bodies one push and then triggers the camera impulse, from Start when
 * explodeOnStart is set or whenever Explode is called. No past explosion is recorded, so each call
 * pushes again.
 */
#include "combat/FXExplosion.h"

#include "core/VectorUtils.h"
#include "platform/effects/CameraImpulseSource.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(FXExplosion) {
  type.Field("layerMask", &FXExplosion::layerMask)
      .Field("explodeOnStart", &FXExplosion::explodeOnStart)
      .Field("offset", &FXExplosion::offset)
      .Field("radius", &FXExplosion::radius)
      .Field("forceRange", &FXExplosion::forceRange)
      .Field("upward", &FXExplosion::upward)
      .Operation("Explode", &FXExplosion::Explode);
}

void FXExplosion::Start() {
  if (explodeOnStart) Explode();
}

void FXExplosion::Explode() {
  // The offset is local, so it turns and scales with the object, while radius is passed on
  // unscaled.
  const engine::Vector3 center = transform().TransformPoint(offset);
  runtime().physics().OverlapSphere(center, radius, found, layerMask.value);
  for (const auto& hit : found) {
    engine::Collider* collider = hit.Get();
    // Colliders with no attached body, such as fixed scenery, have nothing to push and are
    // skipped.
    engine::Rigidbody* body = collider ? collider->attachedRigidbody() : nullptr;
    if (!body) continue;
    body->AddExplosionForce(VectorUtils::Random(forceRange), center, radius, upward);
  }
  if (auto* impulse = GetComponent<engine::CameraImpulseSource>()) impulse->GenerateImpulse();
}

}  // namespace game
