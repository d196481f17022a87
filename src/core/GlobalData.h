#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/SkillData.h"
#include "platform/content/DataAsset.h"
#include "platform/object/LayerMask.h"

namespace game {

// One level of the play order.
struct LevelData {
  GRENADIER_STRUCT(LevelData)

  std::string sceneName;
};

// The game's global designer data: the levels in play order (a level's index here is its level
// index everywhere: saved level, skill prices), the skill tables and the building layers.
class GlobalData : public engine::DataAsset {
  GRENADIER_OBJECT(GlobalData, engine::DataAsset)

 public:
  int targetFrameRate = 60;  // kept with the data; nothing applies it
  engine::LayerMask buildingLayerMask;
  std::vector<LevelData> levelDatas;
  std::vector<SkillData> skillDatas;  // indexed by SkillData::Type

  // The entry for a skill type; a table without it is an error naming the type.
  const SkillData& Skill(SkillData::Type type) const;
  // The skill's entry for a level index, or null when the tables have none (type or level out of range).
  const SkillLevelData* SkillLevel(SkillData::Type type, int levelIndex) const;
  // What buying the skill costs at the end of that level (its entry's coin); nothing without an entry.
  std::optional<int> SkillPrice(SkillData::Type type, int levelIndex) const;
};

}  // namespace game
