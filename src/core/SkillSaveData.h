#pragma once

#include <string>

#include "core/SkillData.h"

namespace game {

// Each skill's accumulated bonus: the float "Skill<n>" of the preference store, n the type's
// number, 0 when absent.
class SkillSaveData {
 public:
  static float Get(SkillData::Type type);
  static void Set(SkillData::Type type, float value);
  // Adds the increment of the skill's entry for that level index. Neither checks nor spends dog
  // tags; a table without the entry is an error naming the skill and the level.
  static void Upgrade(SkillData::Type type, int levelIndex);

  // "Skill3" for Range.
  static std::string KeyOf(SkillData::Type type);

  SkillSaveData() = delete;

 private:
  static const std::string key;  // "Skill"
};

}  // namespace game
