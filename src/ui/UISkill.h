#pragma once

#include "core/SkillData.h"
#include "platform/object/Component.h"

namespace game {

// One skill for sale on the upgrade page: shows its price for the level just finished, hides itself
// while the dog tags do not cover it, and on purchase upgrades the skill, pays and moves on. A skill
// table without an entry for the level has no price: the entry is hidden and cannot be bought.
class UISkill : public engine::Component {
  GRENADIER_OBJECT(UISkill, engine::Component)

 public:
  engine::Ref<engine::GameObject> buttonObject;
  SkillData::Type type = SkillData::Type::Power;

  bool IsBuy() const { return isBuy; }
  // The buy button is shown exactly while this is false.
  void SetIsBuy(bool value);
  void OnIsShow();
  void OnBuyClick();

 private:
  bool isBuy = false;
};

}  // namespace game
