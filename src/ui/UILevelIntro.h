#pragma once

// What a level says as it starts: its number as the general column's level pop tip, and on the first
// level a hint on how to play, once in the game's life (remembered in the settings as soon as it is
// shown, so a hint cut short by a crash is not shown again). The hint stays for at least
// `hintMinTime` and goes once the player drags, or after `hintTime`, in game time, or at once when a
// page comes over the level.

#include "platform/object/Component.h"

namespace game {

class UILevelIntro : public engine::Component {
  GRENADIER_OBJECT(UILevelIntro, engine::Component)

 public:
  engine::Ref<engine::GameObject> hint;
  float hintTime = 6.f;
  float hintMinTime = 1.5f;

  void Start() override;
  void Update() override;

  bool HintShowing() const { return hintShownFor_ >= 0.f; }

 private:
  void HideHint();

  float hintShownFor_ = -1.f;  // negative while no hint is shown
};

}  // namespace game
