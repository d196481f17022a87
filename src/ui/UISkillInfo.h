#pragma once

// What a skill entry on the upgrade page does: the effect one purchase adds at the level just
// finished, and the bonus the player holds now, both as percentages of the skill's base value (every
// skill's bonus b acts as a factor 1 + b, or 1 - b on the reload time). The entry's UISkill is left as
// it is; this sits beside it on the same object and writes its texts whenever the entry is shown.

#include <string>

#include "platform/object/Component.h"
#include "platform/ui/Text.h"

namespace game {

class UISkillInfo : public engine::Component {
  GRENADIER_OBJECT(UISkillInfo, engine::Component)

 public:
  engine::Ref<engine::Text> textEffect;
  engine::Ref<engine::Text> textBonus;

  void OnEnable() override;
  void Refresh();

  // A fraction as a whole percentage, "15" for 0.15 (rounded to the nearest).
  static std::string Percent(float fraction);
};

}  // namespace game
