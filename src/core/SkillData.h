#pragma once

#include <vector>

#include "platform/object/Reflection.h"

namespace game {

// What one purchase of a skill adds and costs at the end of one level.
struct SkillLevelData {
  GRENADIER_STRUCT(SkillLevelData)

  float data = 0.f;  // added to the skill's saved bonus
  int coin = 0;      // price in dog tags
};

// One skill's price table. GlobalData::skillDatas is indexed by the numeric value of Type, and
// skillLevelDatas by level index, so a purchase's price depends on the level just finished.
struct SkillData {
  GRENADIER_STRUCT(SkillData)

  enum class Type { Power = 0, Health = 1, Speed = 2, Range = 3, AttackSpeed = 4 };
  static constexpr int kTypeCount = 5;

  Type type = Type::Power;
  std::vector<SkillLevelData> skillLevelDatas;
};

GRENADIER_ENUM(SkillData::Type, {"Power", 0}, {"Health", 1}, {"Speed", 2}, {"Range", 3}, {"AttackSpeed", 4})

}  // namespace game
