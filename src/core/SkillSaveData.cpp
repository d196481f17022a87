/*
 * Accumulates skill bonuses as one float preference per skill type. Upgrade takes the increment
 * from the global skill tables, then adds it to the stored value through Get and Set.
 */
#include "core/SkillSaveData.h"

#include <stdexcept>

#include <fmt/format.h>

#include "core/DataManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/PreferenceStore.h"

namespace game {

const std::string SkillSaveData::key = "Skill";

// The enum's number is part of the stored key, so renumbering SkillData::Type would attach saved
// bonuses to other skills.
std::string SkillSaveData::KeyOf(SkillData::Type type) {
  return key + std::to_string(static_cast<int>(type));
}

float SkillSaveData::Get(SkillData::Type type) {
  return engine::Runtime::Current().prefs().GetFloat(KeyOf(type), 0.f);
}

void SkillSaveData::Set(SkillData::Type type, float value) {
  engine::Runtime::Current().prefs().SetFloat(KeyOf(type), value);
}

void SkillSaveData::Upgrade(SkillData::Type type, int levelIndex) {
  const GlobalData& global = DataManager::GlobalData();
  const SkillLevelData* entry = global.SkillLevel(type, levelIndex);
  // For a type without a table, global.Skill throws its own out_of_range while this message is
  // being built.
  if (!entry)
    throw std::out_of_range(fmt::format("skill {} has no entry for level index {} (its table has {})",
                                        static_cast<int>(type), levelIndex,
                                        global.Skill(type).skillLevelDatas.size()));
  Set(type, Get(type) + entry->data);
}

}  // namespace game
