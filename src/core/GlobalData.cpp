/*
 * Registers the designer data's fields by name and looks up skill entries in it. Skill throws when
 * the type has no table, while SkillLevel answers null, and SkillPrice builds on SkillLevel by
 * turning that null into an empty optional.
 */
#include "core/GlobalData.h"
#include "platform/object/Reflection.h"

#include <stdexcept>

#include <fmt/format.h>

namespace game {

GRENADIER_REFLECT_STRUCT(LevelData) {
  type.Field("sceneName", &LevelData::sceneName);
}

GRENADIER_REFLECT(GlobalData) {
  type.Field("targetFrameRate", &GlobalData::targetFrameRate)
      .Field("buildingLayerMask", &GlobalData::buildingLayerMask)
      .Field("levelDatas", &GlobalData::levelDatas)
      .Field("skillDatas", &GlobalData::skillDatas);
}

const SkillData& GlobalData::Skill(SkillData::Type type) const {
  const auto index = static_cast<size_t>(type);
  // A negative type becomes a huge size_t above, so this one comparison refuses both ends.
  if (index >= skillDatas.size())
    throw std::out_of_range(fmt::format("{} has no skill table for type {} (it lists {})", Path(),
                                        static_cast<int>(type), skillDatas.size()));
  return skillDatas[index];
}

const SkillLevelData* GlobalData::SkillLevel(SkillData::Type type, int levelIndex) const {
  const auto index = static_cast<size_t>(type);
  if (static_cast<int>(type) < 0 || index >= skillDatas.size() || levelIndex < 0) return nullptr;
  const auto& levels = skillDatas[index].skillLevelDatas;
  // The pointer leads into the vector itself, so it must not be kept across a change to skillDatas
  // or its level lists.
  return static_cast<size_t>(levelIndex) < levels.size() ? &levels[static_cast<size_t>(levelIndex)] : nullptr;
}

std::optional<int> GlobalData::SkillPrice(SkillData::Type type, int levelIndex) const {
  const SkillLevelData* entry = SkillLevel(type, levelIndex);
  return entry ? std::optional<int>(entry->coin) : std::nullopt;
}

}  // namespace game
