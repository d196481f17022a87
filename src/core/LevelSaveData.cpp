/*
 * Keeps the play position as one integer preference and maps it to entries of the global level
 * list. No copy is held here, so each call reads the store afresh. CurrentLevel resets an index
 * outside the list, whereas NextLevel stores one past the end after the last level; unless Clear
 * follows, the next CurrentLevel logs a warning and starts again at the first level.
 */
#include "core/LevelSaveData.h"

#include <limits>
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
  // Must come before the reset below, which returns levels.front() and so needs an entry.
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
  const auto& levels = DataManager::GlobalData().levelDatas;
  const int level = GetLevel();
  // A stored index no step from a valid one reaches (INT_MAX, a negative) would overflow or be
  // refused: play goes on as after the last level.
  if (level < -1 || level == std::numeric_limits<int>::max()) {
    engine::Runtime::Current().log().LogWarning(fmt::format(
        "saved level {} is outside the {} levels of this build; play goes on as after the last level", level,
        levels.size()));
    SetLevel(static_cast<int>(levels.size()));
    return std::nullopt;
  }
  // A stored -1 gets this far and gives 0, which SetLevel accepts.
  const int next = level + 1;
  SetLevel(next);
  // With 3 levels, a saved 1 becomes 2 and returns the last entry; a saved 2 becomes 3 and returns
  // nothing.
  if (static_cast<size_t>(next) < levels.size()) return levels[static_cast<size_t>(next)];
  return std::nullopt;
}

void LevelSaveData::Clear() {
  engine::Runtime::Current().prefs().SetInt(key, 0);
}

}  // namespace game
