/*
 * Tests how the data and haptic managers come into being on first use from their resource
 * templates, and what happens when a template or one of its assets is absent. The base fixture
 * writes a small content folder in its constructor, and a test may alter it until Start() opens a
 * runtime on it. From then on the static accessors act on that runtime. The last test instead
 * opens the content folder given by the build and checks its levels, skill tables and layer mask.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/CoreTestSupport.h"
#include "core/DataManager.h"
#include "core/HapticManager.h"
#include "core/ResourceInstance.h"
#include "core/SkillData.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/services/Haptics.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

class DataManagerTest : public core_test::CoreTest {};

TEST_F(DataManagerTest, CreatedOnceFromItsTemplateAndKeptAcrossSceneLoads) {
  Start();
  // One placed by hand is not the registered one.
  runtime->CreateGameObject("Placed").AddComponent<DataManager>();
  // The first call builds the manager from its template even though the scene already holds a
  // component of this type.
  DataManager& manager = DataManager::Instance();
  EXPECT_NE(manager.gameObject().Name(), "Placed");
  // Living in the persistent scene is what lets the manager outlast the scene load below.
  EXPECT_EQ(&manager.gameObject().scene(), &runtime->scenes().PersistentScene());
  EXPECT_EQ(DataManager::GlobalData().levelDatas.size(), 3u);
  EXPECT_EQ(DataManager::PlayerData().money, 5);
  EXPECT_EQ(&DataManager::PrefabCategory(), manager.prefabCategory.Get());

  EnterScene("SC Level 1");
  EXPECT_EQ(&DataManager::Instance(), &manager);

  // Only the number is kept, because the object is gone after the step and `manager` must not be
  // used from then on.
  const int firstId = manager.GetInstanceID();
  runtime->Destroy(manager.gameObject());
  runtime->Step();
  // A destroyed manager is replaced on the next request, again in the persistent scene.
  DataManager& again = DataManager::Instance();
  EXPECT_NE(again.GetInstanceID(), firstId);
  EXPECT_EQ(&again.gameObject().scene(), &runtime->scenes().PersistentScene());
}

TEST_F(DataManagerTest, EachRuntimeGetsItsOwn) {
  Start();
  const int firstId = DataManager::Instance().GetInstanceID();
  // Ends the first runtime before the second opens, so a manager remembered from the old one would
  // be caught here.
  runtime.reset();
  Start();
  DataManager& second = DataManager::Instance();
  EXPECT_NE(second.GetInstanceID(), firstId);
  EXPECT_EQ(&second.gameObject().scene(), &runtime->scenes().PersistentScene());
  EXPECT_EQ(DataManager::GlobalData().levelDatas[0].sceneName, "SC Level 1");
}

TEST_F(DataManagerTest, MissingTemplateIsAnErrorNamingIt) {
  std::filesystem::remove(content.path() / "templates" / "SYS Data Manager.json");
  Start();
  try {
    DataManager::Instance();
    FAIL() << "no error";
  } catch (const MissingResourceError& e) {
    EXPECT_NE(std::string(e.what()).find("\"SYS Data Manager\""), std::string::npos) << e.what();
  }
}

TEST_F(DataManagerTest, TemplateWithoutTheComponentIsAnErrorAndLeavesNothingBehind) {
  core_test::WriteJson(content.path() / "templates" / "SYS Data Manager.json",
                       {{"name", "SYS Data Manager"}, {"components", {{{"type", "HapticManager"}}}}});
  Start();
  // Counted before the failing call, so that a half-built object left in the active scene would
  // show up as an extra root.
  const size_t roots = runtime->scenes().GetActiveScene().RootCount();
  try {
    // Reaching for the data needs the manager first, so the template's fault surfaces here without
    // an explicit Instance() call.
    DataManager::GlobalData();
    FAIL() << "no error";
  } catch (const MissingResourceError& e) {
    EXPECT_EQ(std::string(e.what()), "resource template \"SYS Data Manager\" has no DataManager component");
  }
  EXPECT_EQ(runtime->scenes().GetActiveScene().RootCount(), roots);
  EXPECT_EQ(runtime->scenes().PersistentScene().RootCount(), 0u);
}

TEST_F(DataManagerTest, UnassignedAssetIsAnErrorNamingTheField) {
  core_test::WriteJson(content.path() / "templates" / "SYS Data Manager.json",
                       {{"name", "SYS Data Manager"},
                        {"components", {{{"type", "DataManager"}, {"globalData", "data/GlobalData"}}}}});
  Start();
  // The manager is usable with some assets unset: the assigned one is returned, and only asking
  // for the missing one throws.
  EXPECT_EQ(DataManager::GlobalData().levelDatas.size(), 3u);
  try {
    DataManager::PlayerData();
    FAIL() << "no error";
  } catch (const MissingResourceError& e) {
    EXPECT_NE(std::string(e.what()).find("playerData"), std::string::npos) << e.what();
  }
}

TEST_F(DataManagerTest, HapticManagerForwardsWhileEnabled) {
  Start();
  HapticManager& haptics = HapticManager::Instance();
  EXPECT_EQ(&haptics.gameObject().scene(), &runtime->scenes().PersistentScene());
  // The request carries the kind given here together with fixed values for the rest: no fallback
  // vibration, no rumble, controller -1.
  haptics.Trigger(engine::HapticKind::Success);
  ASSERT_EQ(runtime->haptics().Played().size(), 1u);
  const engine::HapticRequest& played = runtime->haptics().Played()[0];
  EXPECT_EQ(played.kind, engine::HapticKind::Success);
  EXPECT_FALSE(played.defaultToRegularVibrate);
  EXPECT_FALSE(played.allowRumble);
  EXPECT_EQ(played.controllerId, -1);

  haptics.SetEnabled(false);
  // Disabling drops the request, so the count stays at the one played earlier.
  HapticManager::Instance().Trigger(engine::HapticKind::HeavyImpact);
  EXPECT_EQ(runtime->haptics().Played().size(), 1u);
  EnterScene("SC Level 1");
  EXPECT_EQ(&HapticManager::Instance(), &haptics);
}

// The data the game ships with loads and keeps the shape the level flow relies on.
class ShippedContentTest : public ::testing::Test {};

// Levels are numbered from 1 but indexed from 0, so index 0 must be "SC Level 1" and index 19 "SC
// Level 20".
TEST_F(ShippedContentTest, GlobalDataListsTwentyLevelsWithFullSkillTables) {
  engine::RuntimeOptions options;
  options.contentDir = GRENADIER_CONTENT_DIR;
  engine::Runtime runtime(options);
  const GlobalData& data = DataManager::GlobalData();
  ASSERT_EQ(data.levelDatas.size(), 20u);
  for (size_t i = 0; i < data.levelDatas.size(); ++i)
    EXPECT_EQ(data.levelDatas[i].sceneName, "SC Level " + std::to_string(i + 1));
  ASSERT_EQ(data.skillDatas.size(), static_cast<size_t>(SkillData::kTypeCount));
  for (int t = 0; t < SkillData::kTypeCount; ++t) {
    const SkillData& skill = data.skillDatas[static_cast<size_t>(t)];
    // A table's position must equal its type's number.
    EXPECT_EQ(static_cast<int>(skill.type), t);
    // Every skill needs one entry for each level.
    ASSERT_EQ(skill.skillLevelDatas.size(), data.levelDatas.size()) << t;
    for (const SkillLevelData& entry : skill.skillLevelDatas) {
      EXPECT_GT(entry.data, 0.f) << t;
      EXPECT_GT(entry.coin, 0) << t;
    }
  }
  const int building = runtime.physicsSettings().NameToLayer("Building");
  const int cover = runtime.physicsSettings().NameToLayer("Building Cover");
  // The layer numbers are used as shift counts below, and shifting by a negative number is
  // undefined, so a missing layer has to stop the test here.
  ASSERT_GE(building, 0);
  ASSERT_GE(cover, 0);
  EXPECT_EQ(data.buildingLayerMask.value, (1u << building) | (1u << cover));
  EXPECT_EQ(DataManager::PlayerData().money, 0);
  // Creates this manager too, so the log check that follows also covers loading its template.
  HapticManager::Instance();
  for (const engine::LogLine& line : runtime.log().Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
