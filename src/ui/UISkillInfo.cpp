/*
 * Fills an entry's two texts from the UISkill on the same object: the effect comes from the skill
 * table's entry for the current level, the bonus from the saved skills. Enabling the component
 * refreshes both, and Refresh is also registered as an operation. Nothing is cached, so a later
 * change to the saved bonus shows only after another Refresh.
 */
#include "ui/UISkillInfo.h"

#include <cmath>

#include "core/DataManager.h"
#include "core/GameManager.h"
#include "core/SkillSaveData.h"
#include "ui/LocalizedFormat.h"
#include "ui/UISkill.h"

namespace game {

GRENADIER_REFLECT(UISkillInfo) {
  type.Field("textEffect", &UISkillInfo::textEffect)
      .Field("textBonus", &UISkillInfo::textBonus)
      .Operation("Refresh", &UISkillInfo::Refresh);
}

namespace {

struct SkillWords {
  const char* effectTerm;
  const char* sign;  // of the bonus: a faster reload is a shorter time
};

SkillWords WordsOf(SkillData::Type type) {
  switch (type) {
    case SkillData::Type::Power: return {"Effect Power", "+"};
    case SkillData::Type::Health: return {"Effect Health", "+"};
    case SkillData::Type::Speed: return {"Effect Speed", "+"};
    case SkillData::Type::Range: return {"Effect Range", "+"};
    case SkillData::Type::AttackSpeed: return {"Effect AttackSpeed", "-"};
  }
  return {"Effect Power", "+"};
}

}  // namespace

std::string UISkillInfo::Percent(float fraction) {
  // NaN and infinity have no whole number to round to, so they read "0".
  if (!std::isfinite(fraction)) return "0";
  return std::to_string(static_cast<long long>(std::lround(static_cast<double>(fraction) * 100.0)));
}

void UISkillInfo::OnEnable() { Refresh(); }

void UISkillInfo::Refresh() {
  const UISkill* skill = GetComponent<UISkill>();
  if (!skill) return;
  const GameManager* manager = GameManager::instance.Get();
  const int level = manager ? manager->CurrentLevelIndex() : 0;
  const SkillWords words = WordsOf(skill->type);
  const SkillLevelData* entry = DataManager::GlobalData().SkillLevel(skill->type, level);
  if (engine::Text* effect = textEffect.Get())
    effect->SetText(entry ? LocalizedFormat(words.effectTerm, Percent(entry->data)) : "");
  if (engine::Text* bonus = textBonus.Get()) {
    const std::string held = Percent(SkillSaveData::Get(skill->type));
    // The sign depends on the rounded text, not on the value: 0.004 reads "0%", while 0.15 reads
    // "+15%", or "-15%" for AttackSpeed.
    bonus->SetText(LocalizedFormat("Bonus Now", (held == "0" ? "" : words.sign) + held + "%"));
  }
}

}  // namespace game
