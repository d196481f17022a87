#pragma once

// The upgrade page's column of skill entries. An entry the player cannot afford hides itself, so the
// column places the active entries (its object's children with a UISkill) one under the other: the
// first at `top`, each next one `step` lower, every frame after the entries have updated. A hidden
// entry leaves no gap, and the list closes up the moment an entry hides. The entries keep their
// anchors and their x.

#include "platform/object/Component.h"

namespace game {

class UISkillList : public engine::Component {
  GRENADIER_OBJECT(UISkillList, engine::Component)

 public:
  float top = 0.f;
  float step = 100.f;

  void LateUpdate() override;
  // Places the active entries now.
  void Arrange();
};

}  // namespace game
