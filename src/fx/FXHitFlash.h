#pragma once

// A short white flash over a character's models when it loses health, so a hit reads at a glance.
// It watches the health of the enemy or soldier on its object from LateUpdate and tints the models
// through their property blocks, restoring each block as it was; a fatal hit does not flash, since
// the ragdoll copies the models' looks at that moment. Drawing only: the game plays the same with it.

#include <vector>

#include "platform/memory/SmallBlocks.h"
#include "platform/object/Component.h"
#include "platform/render/MaterialPropertyBlock.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class FXHitFlash : public engine::Component {
  GRENADIER_OBJECT(FXHitFlash, engine::Component)

 public:
  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;
  bool IsFlashing() const { return flashing_; }

  engine::Color flashColor{1.f, 1.f, 1.f, 1.f};
  float strength = 0.7f;   // how far the models' colour goes towards flashColor
  float duration = 0.12f;  // seconds, scaled time

 private:
  // The health of the Enemy or Player on this object; negative without one.
  float Health() const;
  void Begin();
  void End();

  struct Saved {
    engine::Ref<engine::MeshRenderer> renderer;
    engine::MaterialPropertyBlock block;
  };
  std::vector<Saved, engine::small_blocks::Allocator<Saved>> saved_;  // recycled: a new character flashes
  float lastHealth_ = -1.f;
  float left_ = 0.f;
  bool flashing_ = false;
};

}  // namespace game
