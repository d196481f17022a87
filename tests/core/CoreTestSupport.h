#pragma once

// A small content folder written per test (levels, skill tables, the manager templates, empty
// scenes, two term tables) and a Runtime on it with an in-memory store.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/ServicesTestSupport.h"

namespace core_test {

using nlohmann::json;

// Skill increments per level index: distinct values, exact in binary, so a wrong index shows.
inline float IncrementOf(int type, int level) {
  return 0.125f * static_cast<float>(type + 1) + 0.5f * static_cast<float>(level);
}
inline int PriceOf(int type, int level) {
  return 10 * (level + 1) + type;
}

inline void WriteJson(const std::filesystem::path& file, const json& document) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << document.dump(2);
}

// Three levels, a start scene and one scene no level lists.
inline void WriteContent(const std::filesystem::path& root) {
  WriteJson(
      root / "physics.json",
      {{"layers", {{"11", "Building"}}}, {"ignoreCollisions", json::array()}, {"gravity", {0, -9.81, 0}}});
  const json scenes = {"SC Start", "SC Level 1", "SC Level 2", "SC Level 3", "SC Bonus"};
  WriteJson(root / "build.json", {{"scenes", scenes}});
  for (const auto& name : scenes)
    WriteJson(root / "scenes" / (name.get<std::string>() + ".json"), {{"objects", json::array()}});

  json skills = json::array();
  const char* types[] = {"Power", "Health", "Speed", "Range", "AttackSpeed"};
  for (int t = 0; t < 5; ++t) {
    json table = json::array();
    for (int l = 0; l < 3; ++l) table.push_back({{"data", IncrementOf(t, l)}, {"coin", PriceOf(t, l)}});
    skills.push_back({{"type", types[t]}, {"skillLevelDatas", table}});
  }
  WriteJson(root / "data" / "GlobalData.json",
            {{"type", "GlobalData"},
             {"buildingLayerMask", {"Building"}},
             {"levelDatas",
              {{{"sceneName", "SC Level 1"}}, {{"sceneName", "SC Level 2"}}, {{"sceneName", "SC Level 3"}}}},
             {"skillDatas", skills}});
  WriteJson(root / "data" / "PrefabCategory.json", {{"type", "PrefabCategory"}});
  WriteJson(root / "data" / "PlayerData.json", {{"type", "PlayerData"}, {"money", 5}});
  WriteJson(root / "templates" / "SYS Data Manager.json", {{"name", "SYS Data Manager"},
                                                           {"components",
                                                            {{{"type", "DataManager"},
                                                              {"prefabCategory", "data/PrefabCategory"},
                                                              {"globalData", "data/GlobalData"},
                                                              {"playerData", "data/PlayerData"}}}}});
  WriteJson(root / "templates" / "SYS Haptic Manager.json",
            {{"name", "SYS Haptic Manager"}, {"components", {{{"type", "HapticManager"}}}}});
  WriteJson(root / "localization" / "English.json",
            {{"language", "English"}, {"terms", {{"menu_play", "Play"}, {"street", "Open street"}}}});
  WriteJson(root / "localization" / "German.json",
            {{"language", "German"}, {"terms", {{"menu_play", "Spielen"}, {"street", "Straße öffnen"}}}});
}

// A test with the content above; the store is in memory unless a data directory is given.
class CoreTest : public ::testing::Test {
 protected:
  CoreTest() { WriteContent(content.path()); }

  engine::Runtime& Start(const std::string& dataDir = ":memory:") {
    engine::RuntimeOptions options;
    options.contentDir = content.str();
    options.dataDir = dataDir;
    runtime = std::make_unique<engine::Runtime>(options);
    return *runtime;
  }
  // Loads a scene of the build and makes it the active one.
  void EnterScene(const std::string& name) {
    runtime->scenes().LoadScene(name);
    runtime->Step();
    ASSERT_EQ(runtime->scenes().GetActiveScene().Name(), name);
  }

  services_test::TempDir content;
  std::unique_ptr<engine::Runtime> runtime;
};

}  // namespace core_test
