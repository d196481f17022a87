/*
 * Runs two countdowns in Update, one ending in Destroy and the other in SetIsPlaying(true). Both
 * routes meet in SetIsPlaying, which acts only on a change, so the enabling timer has an effect
 * only if isPlaying is false by then. PlayOnce stands apart: it starts the particle systems
 * without touching isPlaying or their emission flag.
 */
#include "fx/FXUtils.h"

#include "platform/object/Reflection.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(FXUtils) {
  type.Field("enablePlaybackControl", &FXUtils::enablePlaybackControl)
      .Field("gameObjects", &FXUtils::gameObjects)
      .Field("particleSystems", &FXUtils::particleSystems)
      .Field("isPlaying", &FXUtils::isPlaying)
      .Field("enableAutoDestroy", &FXUtils::enableAutoDestroy)
      .Field("autoDestroyTime", &FXUtils::autoDestroyTime)
      .Field("autoDestroyDelay", &FXUtils::autoDestroyDelay)
      .Field("enableAutoEnable", &FXUtils::enableAutoEnable)
      .Field("autoEnableTime", &FXUtils::autoEnableTime)
      .Operation("Destroy", &FXUtils::Destroy)
      .Operation("PlayOnce", &FXUtils::PlayOnce);
}

void FXUtils::SetIsPlaying(bool value) {
  if (value == isPlaying) return;
  isPlaying = value;
  // Copies: activating an object runs its hooks, which may edit these lists.
  const auto objects = gameObjects;
  for (const auto& object : objects)
    if (engine::GameObject* o = object.Get()) o->SetActive(value);
  const auto systems = particleSystems;
  for (const auto& system : systems)
    if (engine::ParticleSystem* s = system.Get()) s->SetEmissionEnabled(value);
}

void FXUtils::Destroy() {
  engine::Ref<FXUtils> self(this);
  SetIsPlaying(false);
  // Deactivating the listed objects can destroy this component, after which its object and delay
  // can no longer be read.
  if (!self) return;
  runtime().Destroy(gameObject(), autoDestroyDelay);
}

void FXUtils::PlayOnce() {
  const auto systems = particleSystems;
  for (const auto& system : systems)
    if (engine::ParticleSystem* s = system.Get()) s->Play();
}

void FXUtils::Update() {
  const float dt = runtime().time().deltaTime;
  // A time of zero or less never fires, even with the flag set. With autoDestroyTime 2 and
  // autoDestroyDelay 0.5 the object goes after about 2.5 seconds.
  if (enableAutoDestroy && autoDestroyTime > 0.f) {
    autoDestroyTimer += dt;
    if (autoDestroyTimer >= autoDestroyTime) {
      // Cleared first so that Destroy is requested once, although Update keeps running during the
      // delay.
      enableAutoDestroy = false;
      Destroy();
    }
  }
  if (enableAutoEnable && autoEnableTime > 0.f) {
    autoEnableTimer += dt;
    if (autoEnableTimer >= autoEnableTime) {
      enableAutoEnable = false;
      SetIsPlaying(true);
    }
  }
}

}  // namespace game
