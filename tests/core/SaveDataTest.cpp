/*
 * Exercises the saved progress (level index, coins, skill bonuses and the PlayerData document)
 * from two sides: through the game classes and through the stores beneath them. SaveDataTest
 * starts the runtime in SetUp, so its tests can plant or inspect raw keys with prefs() and compare
 * them with what the game classes return. SaveDataFileTest leaves the start to its tests, which
 * choose a data directory first and then query the same database file with SQL. The expected
 * values rest on content with three levels, so the valid level indices are 0 to 2.
 */
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreTestSupport.h"
#include "core/DataManager.h"
#include "core/DogTagSaveData.h"
#include "core/LevelSaveData.h"
#include "core/PlayerData.h"
#include "core/SkillSaveData.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/ProgressDatabase.h"
#include "platform/services/SaveFileStore.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using core_test::CoreTest;
using Type = SkillData::Type;

// The number behind each type matters: it ends the preference key, as Range is 3 and is stored
// under "Skill3", and the last test derives its expected bonuses from it.
const Type kAllTypes[] = {Type::Power, Type::Health, Type::Speed, Type::Range, Type::AttackSpeed};

class SaveDataTest : public CoreTest {
 protected:
  // prefs() dereferences runtime, so Start() has to come before any test body.
  void SetUp() override { Start(); }
  engine::PreferenceStore& prefs() { return runtime->prefs(); }
};

// The key checks come after the getters, so a getter that stored its default while reading would
// be caught.
TEST_F(SaveDataTest, FirstRunReadsDefaultsAndWritesNothing) {
  EXPECT_EQ(LevelSaveData::GetLevel(), 0);
  EXPECT_EQ(DogTagSaveData::Get(), 0);
  for (Type t : kAllTypes) EXPECT_EQ(SkillSaveData::Get(t), 0.f) << static_cast<int>(t);
  EXPECT_EQ(LevelSaveData::CurrentLevel().sceneName, "SC Level 1");
  for (const char* key : {"Level", "Coin", "Skill0", "Skill1", "Skill2", "Skill3", "Skill4"})
    EXPECT_FALSE(prefs().HasKey(key)) << key;
}

TEST_F(SaveDataTest, KeysAndKindsInTheStore) {
  LevelSaveData::SetLevel(2);
  DogTagSaveData::Set(40);
  SkillSaveData::Set(Type::Range, 0.5f);
  // The starting values differ from those expected below, so a read that reported Found without
  // filling its output would still fail.
  int level = -1, coin = -1;
  float range = -1.f, probe = 0.f;
  ASSERT_EQ(prefs().TryGetInt("Level", level), engine::ReadStatus::Found);
  ASSERT_EQ(prefs().TryGetInt("Coin", coin), engine::ReadStatus::Found);
  ASSERT_EQ(prefs().TryGetFloat("Skill3", range), engine::ReadStatus::Found);
  EXPECT_EQ(level, 2);
  EXPECT_EQ(coin, 40);
  EXPECT_EQ(range, 0.5f);
  // Typed reads find only the kind that was written.
  EXPECT_EQ(prefs().TryGetFloat("Level", probe), engine::ReadStatus::Absent);
  EXPECT_EQ(prefs().TryGetFloat("Coin", probe), engine::ReadStatus::Absent);
  // level has been checked by now and serves as a scratch output here.
  EXPECT_EQ(prefs().TryGetInt("Skill3", level), engine::ReadStatus::Absent);
  // The key is built from the type's number, not from its name.
  EXPECT_FALSE(prefs().HasKey("SkillRange"));
}

TEST_F(SaveDataTest, NegativeLevelIsRefusedAndStoresNothing) {
  // Level 1 differs from the default 0, so a refused write can be told from one that reset or
  // removed the value.
  LevelSaveData::SetLevel(1);
  EXPECT_THROW(LevelSaveData::SetLevel(-1), std::out_of_range);
  EXPECT_EQ(LevelSaveData::GetLevel(), 1);
}

// The index is advanced and stored even when no level follows: from 2 it becomes 3, which equals
// the number of levels, and nothing is returned.
TEST_F(SaveDataTest, NextLevelAdvancesAndEndsAfterTheLastLevel) {
  struct Case {
    int stored;
    int storedAfter;
    const char* returned;  // null: nothing
  };
  for (const Case& c : {Case{0, 1, "SC Level 2"}, Case{1, 2, "SC Level 3"}, Case{2, 3, nullptr}}) {
    LevelSaveData::SetLevel(c.stored);
    const auto next = LevelSaveData::NextLevel();
    EXPECT_EQ(LevelSaveData::GetLevel(), c.storedAfter) << c.stored;
    if (c.returned) {
      ASSERT_TRUE(next.has_value()) << c.stored;
      EXPECT_EQ(next->sceneName, c.returned);
    } else {
      EXPECT_FALSE(next.has_value()) << c.stored;
    }
  }
  LevelSaveData::Clear();
  // A missing key would read as 0 as well, so this check shows that Clear leaves the key in place
  // with level 0.
  ASSERT_TRUE(prefs().HasKey("Level"));
  EXPECT_EQ(LevelSaveData::GetLevel(), 0);
}

TEST_F(SaveDataTest, SavedLevelOutsideTheListRecoversToTheFirstLevel) {
  for (int stored : {3, 7, -2}) {
    // Writing through prefs() goes round SetLevel, which would throw for -2.
    prefs().SetInt("Level", stored);  // as a build with more levels, or a hand edit, left it
    // CurrentLevel must come first, because it also writes the repaired index back. GetLevel then
    // reads 0, and NextLevel moves on from there to index 1, "SC Level 2".
    EXPECT_EQ(LevelSaveData::CurrentLevel().sceneName, "SC Level 1") << stored;
    EXPECT_EQ(LevelSaveData::GetLevel(), 0) << stored;
    // Play then goes on from the first level.
    EXPECT_EQ(LevelSaveData::NextLevel().value_or(LevelData{"<none>"}).sceneName, "SC Level 2") << stored;
  }
  EXPECT_TRUE(runtime->log().Contains("saved level 7 is outside the 3 levels"));
  // Index 2 is the last valid one and must not be taken for an outsider.
  LevelSaveData::SetLevel(2);
  EXPECT_EQ(LevelSaveData::CurrentLevel().sceneName, "SC Level 3");
  EXPECT_EQ(LevelSaveData::GetLevel(), 2);
}

// The caller names the level index, and Upgrade keeps no count of its own: index 2 given twice
// adds the same increment twice, while Power gets the increments of indices 0 and 1. The first
// argument of IncrementOf is the type's number, so 1 stands for Health.
TEST_F(SaveDataTest, UpgradeAddsTheIncrementOfTheGivenLevelIndex) {
  SkillSaveData::Upgrade(Type::Health, 2);
  SkillSaveData::Upgrade(Type::Health, 2);
  EXPECT_FLOAT_EQ(SkillSaveData::Get(Type::Health), 2 * core_test::IncrementOf(1, 2));
  SkillSaveData::Upgrade(Type::Power, 0);
  SkillSaveData::Upgrade(Type::Power, 1);
  EXPECT_FLOAT_EQ(SkillSaveData::Get(Type::Power),
                  core_test::IncrementOf(0, 0) + core_test::IncrementOf(0, 1));
  for (Type t : {Type::Speed, Type::Range, Type::AttackSpeed})
    EXPECT_FALSE(prefs().HasKey(SkillSaveData::KeyOf(t)));
  // Upgrading spends nothing.
  EXPECT_FALSE(prefs().HasKey("Coin"));
}

TEST_F(SaveDataTest, UpgradeBeyondTheTableIsAnErrorAndStoresNothing) {
  SkillSaveData::Set(Type::Speed, 0.25f);
  // A try block is used instead of EXPECT_THROW because the message is checked too: it has to name
  // the offending index.
  try {
    SkillSaveData::Upgrade(Type::Speed, 3);
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("level index 3"), std::string::npos) << e.what();
  }
  EXPECT_THROW(SkillSaveData::Upgrade(Type::Speed, -1), std::out_of_range);
  // The bonus set at the start has to survive both refused upgrades.
  EXPECT_EQ(SkillSaveData::Get(Type::Speed), 0.25f);
}

// Set overwrites where Upgrade adds: 0.5 followed by 0.25 leaves 0.25, not 0.75.
TEST_F(SaveDataTest, SetReplacesTheBonus) {
  SkillSaveData::Set(Type::AttackSpeed, 0.5f);
  SkillSaveData::Set(Type::AttackSpeed, 0.25f);
  EXPECT_EQ(SkillSaveData::Get(Type::AttackSpeed), 0.25f);
  EXPECT_EQ(SkillSaveData::KeyOf(Type::AttackSpeed), "Skill4");
}

TEST_F(SaveDataTest, PlayerDataSavesLoadsAndResets) {
  PlayerData& data = DataManager::PlayerData();
  EXPECT_EQ(data.money, 5);  // as the asset says
  // A changed value in memory shows that Load without a saved document leaves the object alone
  // instead of restoring the asset's 5.
  data.money = 33;
  data.Load();  // nothing saved yet
  EXPECT_EQ(data.money, 33);
  EXPECT_FALSE(runtime->saves().Exists("Player Data"));

  data.Save();
  // Spoiling the value after Save proves that the 33 below comes from the store.
  data.money = 1;
  data.Load();
  EXPECT_EQ(data.money, 33);

  // Reset writes to the store by itself, with no Save call here, and it goes to 0 rather than back
  // to the asset's 5.
  data.Reset();
  EXPECT_EQ(data.money, 0);
  EXPECT_EQ(*runtime->saves().Load("Player Data"), (nlohmann::json{{"money", 0}}));
}

TEST_F(SaveDataTest, PlayerDataLoadAppliesWhatItKnows) {
  PlayerData& data = DataManager::PlayerData();
  // The document is written straight to the store, so it can hold a field that PlayerData does not
  // have. That field is named in the log, and money is still applied.
  runtime->saves().Save("Player Data", {{"money", 12}, {"gems", 3}});
  data.Load();
  EXPECT_EQ(data.money, 12);
  EXPECT_TRUE(runtime->log().Contains("gems"));

  // A value of the wrong kind is skipped, so money keeps the 12 from the load before.
  runtime->saves().Save("Player Data", {{"money", "lots"}});
  data.Load();
  EXPECT_EQ(data.money, 12);
}

TEST_F(SaveDataTest, NextLevelFromAStoredIndexThatCannotAdvanceEndsWithoutOverflow) {
  // Adding one to the largest int would be signed overflow, which is undefined in C++, so the
  // stored index has to be checked before it is advanced. Negative outsiders end in the same state
  // as large ones: no next level, and 3 in the store.
  for (const int stored : {std::numeric_limits<int>::max(), -2, std::numeric_limits<int>::min()}) {
    ASSERT_TRUE(prefs().SetInt("Level", stored));
    EXPECT_FALSE(LevelSaveData::NextLevel().has_value()) << stored;
    EXPECT_EQ(LevelSaveData::GetLevel(), 3) << stored;  // the number of levels, for the caller to Clear
  }
  EXPECT_TRUE(runtime->log().Contains("saved level 2147483647 is outside"));
  // -1 is one step before the first level.
  ASSERT_TRUE(prefs().SetInt("Level", -1));
  // -1 + 1 = 0 is a valid index, so this value advances normally where -2 does not.
  EXPECT_EQ(LevelSaveData::NextLevel().value_or(LevelData{"<none>"}).sceneName, "SC Level 1");
}

// The store as another build, or any SQLite client, reads it.
class SaveDataFileTest : public CoreTest {};

// Load followed by Save must not lose a document that could not be taken over in full. The
// original text has to reappear unchanged under "Player Data.kept-1", while the main key receives
// a valid JSON object.
TEST_F(SaveDataFileTest, AnUnreadablePlayerDataDocumentIsKeptAsideBeforeTheNextSave) {
  struct Case {
    const char* label;
    const char* stored;
  };
  for (const Case& c : {Case{"not JSON", "{\"money\": 5"}, Case{"beyond double", "{\"money\": 1e999}"},
                        Case{"not an object", "[5]"}, Case{"a field this build lacks", "{\"money\": 5, \"gems\": 3}"},
                        Case{"beyond int", "{\"money\": 1e20}"}}) {
    SCOPED_TRACE(c.label);
    services_test::TempDir data;
    Start(data.str());
    services_test::Peer peer(data.File(engine::ProgressDatabase::kFileName));
    // The insert needs the saves table, so it follows Start. Binding the text as a parameter
    // stores it exactly as given, broken JSON included.
    peer.Query("INSERT INTO saves VALUES('Player Data', ?1)", {c.stored});
    PlayerData& player = DataManager::PlayerData();
    player.money = 9;
    player.Load();
    player.Save();
    EXPECT_EQ(peer.One("SELECT document FROM saves WHERE key = 'Player Data.kept-1'"), c.stored);
    EXPECT_TRUE(nlohmann::json::parse(peer.One("SELECT document FROM saves WHERE key = 'Player Data'")).is_object());
    // runtime is a member and would outlive this pass, so it is released here, before peer and the
    // temporary directory go out of scope.
    runtime.reset();
  }
}

TEST_F(SaveDataFileTest, PeerReadsTheProgressKeysWithTheirKinds) {
  services_test::TempDir data;
  Start(data.str());
  LevelSaveData::SetLevel(2);
  DogTagSaveData::Set(40);
  // The bonuses run from 0.0 for type 0 to 1.0 for type 4, so each key has its own value. Type 0
  // is set explicitly to 0, which is why "Skill0" has a row at all.
  for (Type t : kAllTypes) SkillSaveData::Set(t, 0.25f * static_cast<float>(t));
  DataManager::PlayerData().money = 12;
  DataManager::PlayerData().Save();

  services_test::Peer peer(data.File(engine::ProgressDatabase::kFileName));
  // typeof gives SQLite's storage class, which shows that whole bonuses such as 1.0 are kept as
  // real and not as integer. Ordering by key makes the rows comparable with the fixed list.
  const auto rows = peer.Query("SELECT key, typeof(value), value FROM prefs ORDER BY key");
  const std::vector<std::vector<std::string>> expected = {
      {"Coin", "integer", "40"},  {"Level", "integer", "2"}, {"Skill0", "real", "0.0"},
      {"Skill1", "real", "0.25"}, {"Skill2", "real", "0.5"}, {"Skill3", "real", "0.75"},
      {"Skill4", "real", "1.0"}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(nlohmann::json::parse(peer.One("SELECT document FROM saves WHERE key = 'Player Data'")),
            (nlohmann::json{{"money", 12}}));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
