#pragma once

// A mark left on the ground (a blast's scorch): it lays itself flat on the first surface below it,
// leaves its parent so it outlasts the effect that made it, and fades out at the end of its life.
// Drawing only: it holds no collider and draws nothing random, so the game plays the same with it.

#include "platform/object/Component.h"
#include "platform/object/LayerMask.h"

namespace game {

class FXGroundDecal : public engine::Component {
  GRENADIER_OBJECT(FXGroundDecal, engine::Component)

 public:
  void Start() override;
  void Update() override;

  engine::LayerMask groundMask{0xffffffffu};
  float lifetime = 6.f;  // seconds on the ground, fade included
  float fadeTime = 1.5f;
  float searchDistance = 6.f;  // how far below a surface is looked for; with none, the mark goes

 private:
  float age_ = 0.f;
  float startAlpha_ = 1.f;
};

}  // namespace game
