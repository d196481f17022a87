/*
 * Launches the ball with one impulse and answers each impact of a real ball with an effect at the
 * contact point and a random clip.
 */
#include "combat/Ball.h"

#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/physics/Collision.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(Ball) {
  type.Field("_rb", &Ball::_rb)
      .Field("_source", &Ball::_source)
      .Field("_clips", &Ball::_clips)
      .Field("_poofPrefab", &Ball::_poofPrefab)
      .Field("_isGhost", &Ball::_isGhost);
}

void Ball::Init(const engine::Vector3& velocity, bool isGhost) {
  _isGhost = isGhost;
  if (engine::Rigidbody* body = _rb.Get()) body->AddForce(velocity, engine::ForceMode::Impulse);
}

void Ball::OnCollisionEnter(const engine::Collision& collision) {
  if (_isGhost) return;
  // Instantiating the effect can run other code that destroys this ball, so self is tested before
  // the members are read again.
  engine::Ref<Ball> self(this);
  if (engine::GameObject* poof = _poofPrefab.Get(); poof && collision.contactCount() > 0) {
    const engine::ContactPoint& contact = collision.GetContact(0);
    runtime().Instantiate(*poof, contact.point, engine::math::Euler(contact.normal));
  }
  if (!self || _clips.empty()) return;
  // The pick is used directly as an index, which relies on an exclusive upper bound: three clips
  // give 0 to 2.
  const int pick = runtime().random().Range(0, static_cast<int>(_clips.size()));
  engine::AudioSource* source = _source.Get();
  if (!source) return;
  source->SetClip(_clips[static_cast<size_t>(pick)].Get());
  source->Play();
}

}  // namespace game
