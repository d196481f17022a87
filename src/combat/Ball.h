#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/physics/Rigidbody.h"

namespace game {

// The test range's projectile. A real ball puffs and sounds at each impact; a ghost, launched inside
// the trajectory preview's simulation, is silent.
class Ball : public engine::Component {
  GRENADIER_OBJECT(Ball, engine::Component)

 public:
  engine::Ref<engine::Rigidbody> _rb;
  engine::Ref<engine::AudioSource> _source;
  std::vector<engine::Ref<engine::AudioClip>> _clips;
  engine::Ref<engine::GameObject> _poofPrefab;
  bool _isGhost = false;

  // Applies velocity as an impulse: the resulting speed is velocity / mass.
  void Init(const engine::Vector3& velocity, bool isGhost);

  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace game
