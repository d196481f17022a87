#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/object/Component.h"
#include "platform/object/Transform.h"
#include "platform/particles/ParticleSystem.h"

namespace game {

class Ball;
class Projection;

// The test range's keyboard launcher: S/W pitch the barrel, A/D turn the body (spinning the wheels),
// Space fires a ball; every frame it previews the shot with the same template and impulse.
class Cannon : public engine::Component {
  GRENADIER_OBJECT(Cannon, engine::Component)

 public:
  engine::Ref<Projection> _projection;
  engine::Ref<Ball> _ballPrefab;
  float _force = 20.f;
  engine::Ref<engine::Transform> _ballSpawn;
  engine::Ref<engine::Transform> _barrelPivot;
  float _rotateSpeed = 30.f;
  engine::Ref<engine::AudioSource> _source;
  engine::Ref<engine::AudioClip> _clip;
  engine::Ref<engine::Transform> _leftWheel;
  engine::Ref<engine::Transform> _rightWheel;
  engine::Ref<engine::ParticleSystem> _launchParticles;

  void Update() override;

 private:
  void Launch();
};

}  // namespace game
