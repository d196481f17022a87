#pragma once

#include <vector>

#include "platform/object/Component.h"

namespace engine {
class ParticleSystem;
}

namespace game {

// Switches an effect's objects and emitters on and off, plays its particle systems once, and removes
// the effect after its timers (counted in scaled frame time).
class FXUtils : public engine::Component {
  GRENADIER_OBJECT(FXUtils, engine::Component)

 public:
  bool IsPlaying() const { return isPlaying; }
  // A change activates (or deactivates) gameObjects, then enables (or disables) the emission of
  // particleSystems; particles already out live on. Writing the current value does nothing.
  void SetIsPlaying(bool value);
  // Stops the effect and removes its object after autoDestroyDelay seconds, whatever IsPlaying was.
  void Destroy();
  void PlayOnce();

  void Update() override;

  bool enablePlaybackControl = false;
  std::vector<engine::Ref<engine::GameObject>> gameObjects;
  std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;
  bool isPlaying = true;
  bool enableAutoDestroy = false;
  float autoDestroyTime = 0.f;
  float autoDestroyDelay = 0.f;
  bool enableAutoEnable = false;
  float autoEnableTime = 0.f;

 private:
  float autoDestroyTimer = 0.f;
  float autoEnableTimer = 0.f;
};

}  // namespace game
