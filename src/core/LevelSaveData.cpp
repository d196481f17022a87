#include "core/LevelSaveData.h"

#include <stdexcept>

#include <fmt/format.h>

#include "core/DataManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/PreferenceStore.h"

namespace game {

const std::string LevelSaveData::key = "Level";

int LevelSaveData::GetLevel() {
  return engine::Runtime::Current().prefs().GetInt(key, 0);
}

void LevelSaveData::SetLevel(int level) {
  if (level < 0) throw std::out_of_range(fmt::format("level index {} is negative", level));
  engine::Runtime::Current().prefs().SetInt(key, level);
}

LevelData LevelSaveData::CurrentLevel() {
  const auto& levels = DataManager::GlobalData().levelDatas;
  if (levels.empty()) throw std::logic_error(DataManager::GlobalData().Path() + " lists no levels");
  const int level = GetLevel();
  if (level < 0 || static_cast<size_t>(level) >= levels.size()) {
    engine::Runtime::Current().log().LogWarning(fmt::format(
        "saved level {} is outside the {} levels of this build; starting again at the first level", level,
        levels.size()));
    SetLevel(0);
    return levels.front();
  }
  return levels[static_cast<size_t>(level)];
}

std::optional<LevelData> LevelSaveData::NextLevel() {
  const int next = GetLevel() + 1;
  SetLevel(next);
  const auto& levels = DataManager::GlobalData().levelDatas;
  if (next >= 0 && static_cast<size_t>(next) < levels.size()) return levels[static_cast<size_t>(next)];
  return std::nullopt;
}

void LevelSaveData::Clear() {
  engine::Runtime::Current().prefs().SetInt(key, 0);
}

}  // namespace game
