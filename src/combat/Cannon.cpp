/*
 * Turns held keys into rotations of the cannon and fires balls from its spawn point. Each Update
 * aims first, then launches if asked, then redraws the preview, so shot and preview both use the
 * aim of the current frame. Launch and the preview compute the same impulse, forward times _force,
 * and must change together for the preview to stay true.
 */
#include "combat/Cannon.h"

#include "combat/Ball.h"
#include "combat/Projection.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(Cannon) {
  type.Field("_projection", &Cannon::_projection)
      .Field("_ballPrefab", &Cannon::_ballPrefab)
      .Field("_force", &Cannon::_force)
      .Field("_ballSpawn", &Cannon::_ballSpawn)
      .Field("_barrelPivot", &Cannon::_barrelPivot)
      .Field("_rotateSpeed", &Cannon::_rotateSpeed)
      .Field("_source", &Cannon::_source)
      .Field("_clip", &Cannon::_clip)
      .Field("_leftWheel", &Cannon::_leftWheel)
      .Field("_rightWheel", &Cannon::_rightWheel)
      .Field("_launchParticles", &Cannon::_launchParticles);
}

namespace {
// An unassigned part is skipped, so a cannon without wheels or a pivot still works.
void Spin(const engine::Ref<engine::Transform>& part, const engine::Vector3& euler) {
  if (engine::Transform* t = part.Get()) t->Rotate(euler, engine::Space::Self);
}
}  // namespace

void Cannon::Update() {
  const engine::Input& input = runtime().input();
  // Scaling by the frame time makes turning independent of frame rate: speed 30 over a 0.02 s
  // frame gives a step of 0.6.
  const float step = _rotateSpeed * runtime().time().deltaTime;
  using engine::KeyCode;
  // S wins over W and A over D when both are held.
  if (input.GetKey(KeyCode::S)) Spin(_barrelPivot, {step, 0.f, 0.f});
  else if (input.GetKey(KeyCode::W)) Spin(_barrelPivot, {-step, 0.f, 0.f});
  if (input.GetKey(KeyCode::A)) {
    transform().Rotate({0.f, -step, 0.f}, engine::Space::Self);
    // The wheels spin in opposite directions because the body turns on the spot.
    Spin(_leftWheel, {0.f, 0.f, step});
    Spin(_rightWheel, {0.f, 0.f, -step});
  } else if (input.GetKey(KeyCode::D)) {
    transform().Rotate({0.f, step, 0.f}, engine::Space::Self);
    Spin(_leftWheel, {0.f, 0.f, -1.5f * step});
    Spin(_rightWheel, {0.f, 0.f, 1.5f * step});
  }
  // Launch instantiates objects and may run code that destroys the cannon, so it is checked before
  // the preview reads its members.
  engine::Ref<Cannon> self(this);
  if (input.GetKeyDown(KeyCode::Space)) Launch();
  if (!self) return;
  const Ball* prefab = _ballPrefab.Get();
  const engine::Transform* spawn = _ballSpawn.Get();
  if (Projection* preview = _projection.Get(); preview && prefab && spawn)
    preview->SimulateTrajectory(*prefab, spawn->Position(), spawn->Forward() * _force);
}

void Cannon::Launch() {
  const Ball* prefab = _ballPrefab.Get();
  const engine::Transform* spawn = _ballSpawn.Get();
  // Without a template or spawn point nothing is fired, and no particles or sound pretend
  // otherwise.
  if (!prefab || !spawn) return;
  Ball& ball = runtime().Instantiate(*prefab, spawn->Position(), spawn->Rotation());
  // False marks a real ball, which reacts to impacts. With _force 20 a ball of mass 2 leaves at
  // speed 10.
  ball.Init(spawn->Forward() * _force, false);
  if (engine::ParticleSystem* particles = _launchParticles.Get()) particles->Play();
  if (engine::AudioSource* source = _source.Get(); source && _clip) source->PlayOneShot(_clip.Get());
}

}  // namespace game
