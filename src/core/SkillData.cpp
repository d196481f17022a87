/*
 * Registers the fields of a skill table and of its per-level entries with the reflection system.
 */
#include "core/SkillData.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT_STRUCT(SkillLevelData) {
  type.Field("data", &SkillLevelData::data).Field("coin", &SkillLevelData::coin);
}

GRENADIER_REFLECT_STRUCT(SkillData) {
  type.Field("type", &SkillData::type).Field("skillLevelDatas", &SkillData::skillLevelDatas);
}

}  // namespace game
