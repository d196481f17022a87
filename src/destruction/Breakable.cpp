#include "destruction/Breakable.h"

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(Breakable) {
  type.Field("_replacement", &Breakable::_replacement)
      .Field("_breakForce", &Breakable::_breakForce)
      .Field("_collisionMultiplier", &Breakable::_collisionMultiplier);
}

void Breakable::OnCollisionEnter(const engine::Collision& collision) {
  if (_broken) return;
  const float m = glm::length(collision.relativeVelocity);
  const engine::GameObject* replacement = _replacement.Get();
  // Without its broken version the prop stays whole rather than vanishing.
  if (m < _breakForce || !replacement) return;
  _broken = true;
  engine::Runtime& rt = runtime();
  // The contact point is read now: the collision's pointers are only good during this call.
  const engine::Vector3 point =
      collision.contacts.empty() ? transform().Position() : collision.contacts.front().point;
  engine::GameObject& broken = rt.Instantiate(*replacement, transform().Position(), transform().Rotation());
  for (engine::Rigidbody* body : broken.GetComponentsInChildren<engine::Rigidbody>())
    body->AddExplosionForce(m * _collisionMultiplier, point, EXPLOSION_RADIUS, 0.f);
  gameObject().SetActive(false);
}

}  // namespace game
