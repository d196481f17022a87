#pragma once

#include <optional>
#include <string>

#include "core/GlobalData.h"

namespace game {

// The saved index (into GlobalData::levelDatas) of the level to play next: the int "Level" of the
// preference store, 0 when absent.
class LevelSaveData {
 public:
  static const std::string key;  // "Level"

  static int GetLevel();
  // A negative level is refused with std::out_of_range; nothing is stored.
  static void SetLevel(int level);
  // The saved level's entry. A saved index outside the level list (written by a build with more
  // levels, or by hand) is reset to the first level, which is then returned.
  static LevelData CurrentLevel();
  // Advances the saved level; the new level's entry, or nothing after the last one (the saved index
  // is then left at the number of levels for the caller to Clear). A stored index that cannot be
  // advanced (INT_MAX, below -1) is reported and treated the same way.
  static std::optional<LevelData> NextLevel();
  static void Clear();

  LevelSaveData() = delete;
};

}  // namespace game
