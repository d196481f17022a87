/*
 * Proves that the content checks accept a minimal valid content folder and report each broken rule
 * once, at the right file and field. Every test writes the valid folder to a temporary directory,
 * changes or removes one file or adds some, then loads it in a new runtime and collects the
 * errors. The broken cases are rows of a parameter table, so a new rule needs only a new row.
 * Because each row must yield exactly one error, the base content has to stay free of errors
 * itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "core/ContentRules.h"
#include "platform/content/Content.h"
#include "platform/object/Component.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using nlohmann::json;

// Stands for any UI text that shows a term.
class TermProbe : public engine::Component {
  GRENADIER_OBJECT(TermProbe, engine::Component)
 public:
  std::string term;
};
// The reflected name is the JSON key, so scenes and templates can set `term` like a field of a
// real component, and the term rule can find it.
GRENADIER_REFLECT(TermProbe) { type.Field("term", &TermProbe::term); }

// Builds one table per skill type, each with one entry per level. The order of the types matters,
// because the rules compare a table's position with its type: "Speed" belongs at index 2. With two
// levels the prices are 10 and 11.
json SkillTables(int levels) {
  const char* types[] = {"Power", "Health", "Speed", "Range", "AttackSpeed"};
  json tables = json::array();
  for (const char* type : types) {
    json entries = json::array();
    for (int level = 0; level < levels; ++level) entries.push_back({{"data", 0.1}, {"coin", 10 + level}});
    tables.push_back({{"type", type}, {"skillLevelDatas", entries}});
  }
  return tables;
}

// The smallest content the game's rules accept: a menu and two levels, the three resource
// templates, the data assets, and both languages with the one term a scene shows.
void WriteValidContent(const test_support::TempDir& dir) {
  // The start scene must stay first here, and both levels named in GlobalData.json must be listed,
  // or the rules report the build file or the campaign.
  dir.Write("build.json", R"({"scenes": ["SC Start", "L1", "L2"]})");
  dir.Write("scenes/SC Start.json",
            R"({"objects": [{"name": "Menu", "children": [{"name": "Title", "components": [{"type": "TermProbe", "term": "Title"}]}]}]})");
  // This level holds its manager directly, and `itemArea` points at a child of that same object in
  // the scene, not at a template. The gun gives the override case a template to alter.
  dir.Write("scenes/L1.json",
            R"({"objects": [{"id": "manager", "components": [{"type": "GameManager", "itemArea": "#manager/Items"}],
                             "children": [{"name": "Items"}]},
                            {"template": "Gun"}]})");
  // A level's manager may come with a template it places.
  dir.Write("scenes/L2.json", R"({"objects": [{"template": "Manager"}]})");
  dir.Write("templates/Manager.json", R"({"children": [{"components": [{"type": "GameManager"}]}]})");
  // The bullet reference has to lead to a template carrying an EnemyBullet; a row below points it
  // back at the gun to break that.
  dir.Write("templates/Gun.json", R"({"components": [{"type": "EnemyWeapon", "bulletPrefab": "templates/Bullet"}]})");
  dir.Write("templates/Bullet.json", R"({"components": [{"type": "EnemyBullet"}]})");
  // Nothing in the valid content refers to this one. It serves the bomb row, which sets an
  // explosion but leaves out the bomb.
  dir.Write("templates/Blast.json", R"({"components": [{"type": "FXExplosion"}]})");
  // 32 is the highest drop count the rules allow, so the valid content also tests the upper bound.
  dir.Write("templates/Enemy.json", R"({"components": [{"type": "Enemy", "itemCount": 32}]})");
  dir.Write("templates/SYS Data Manager.json",
            R"({"components": [{"type": "DataManager", "prefabCategory": "data/PrefabCategory",
                "globalData": "data/GlobalData", "playerData": "data/PlayerData"}]})");
  dir.Write("templates/SYS Haptic Manager.json", R"({"components": [{"type": "HapticManager"}]})");
  dir.Write("templates/SYS Audio Manager.json",
            R"({"components": [{"type": "AudioManager", "category": "data/Sounds", "audioUnitPrefab": "templates/Unit"}]})");
  dir.Write("templates/Unit.json", R"({"components": [{"type": "AudioUnit"}]})");
  // Carries the Item component that both dog tag fields require. Rows also use it as a template of
  // the wrong kind, since it has no AudioUnit.
  dir.Write("templates/Tag.json", R"({"name": "Tag", "components": [{"type": "Item"}]})");
  dir.Write("data/Sounds.json", R"({"type": "AudioCategory"})");
  dir.Write("data/PlayerData.json", R"({"type": "PlayerData", "money": 0})");
  dir.Write("data/PrefabCategory.json",
            R"({"type": "PrefabCategory", "itemDogTag": "templates/Tag", "itemDogTagGold": "templates/Tag"})");
  // The argument of SkillTables must equal the number of levels listed: two levels, two entries
  // per table. Changing one without the other makes the valid content fail.
  dir.Write("data/GlobalData.json", json{{"type", "GlobalData"},
                                         {"levelDatas", {{{"sceneName", "L1"}}, {{"sceneName", "L2"}}}},
                                         {"skillDatas", SkillTables(2)}}
                                        .dump());
  // Both languages define "Title", the term the start scene's probe shows; dropping it from one of
  // them is an error of its own.
  dir.Write("localization/English.json", R"({"language": "English", "terms": {"Title": "Grenadier"}})");
  dir.Write("localization/German.json", R"({"language": "German", "terms": {"Title": "Grenadier"}})");
}

// Runs the general content check first, then lets the game's rules append to the same list, so a
// caller sees both kinds of error together. The files must be written before this call, since the
// runtime is opened on the folder here, and it is gone again when the errors are returned.
std::vector<engine::ContentError> CheckEverything(const std::string& root) {
  engine::RuntimeOptions options;
  options.contentDir = root;
  engine::Runtime runtime(options);
  auto errors = runtime.content().CheckAll();
  ContentRules::Check(runtime, errors);
  return errors;
}

// Puts one error on each line for failure messages, so a wrong count shows what was actually
// reported.
std::string Listing(const std::vector<engine::ContentError>& errors) {
  std::string text;
  for (const auto& e : errors) text += e.ToString() + "\n";
  return text;
}

// Guards the other tests: if the base content had an error, every row of the broken table would
// see it in addition to its own.
TEST(ContentRulesTest, TheSmallestValidContentPasses) {
  test_support::TempDir dir;
  WriteValidContent(dir);
  const auto errors = CheckEverything(dir.str());
  EXPECT_TRUE(errors.empty()) << Listing(errors);
}

// One broken fixture per rule: the file to change (or remove, when text is empty) and the one
// error it must produce, as "file: pointer: message" begins.
struct BrokenCase {
  // Becomes the last part of the generated test name, so it must be unique and made of characters
  // a C++ identifier allows.
  const char* name;
  // Relative to the content folder; it may also name a file the valid content lacks, as the bomb
  // row does.
  const char* file;
  // Only `nullopt` removes the file; an empty string would write an empty file instead.
  std::optional<std::string> text;
  const char* expected;
};

// Replaces the whole data file, so a row passes both parts even when it breaks only one of them.
json GlobalDataWith(json levels, json skills) {
  return {{"type", "GlobalData"}, {"levelDatas", std::move(levels)}, {"skillDatas", std::move(skills)}};
}

// Hands a fresh pair-of-levels set of tables to the callback and returns the edited result, so an
// edit made for one row cannot reach another.
json SkillsWith(const std::function<void(json&)>& change) {
  json skills = SkillTables(2);
  change(skills);
  return skills;
}

// Matches the two entries per skill in SkillsWith; a different number of levels would add errors
// about short tables to the rows using both.
const json kTwoLevels = {{{"sceneName", "L1"}}, {{"sceneName", "L2"}}};

class BrokenContentTest : public testing::TestWithParam<BrokenCase> {};

// Rewrites the folder from scratch for each row, then applies that row's single change on top.
TEST_P(BrokenContentTest, NamesFileAndField) {
  const BrokenCase& c = GetParam();
  test_support::TempDir dir;
  WriteValidContent(dir);
  if (c.text) dir.Write(c.file, *c.text);
  else std::filesystem::remove(dir.File(c.file));
  const auto errors = CheckEverything(dir.str());
  // Stops the test unless there is exactly one error, which keeps the access to `errors[0]` valid
  // and shows that one mistake does not set off further reports.
  ASSERT_EQ(errors.size(), 1u) << Listing(errors);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // error begins with the expected text.
  EXPECT_EQ(errors[0].ToString().rfind(c.expected, 0), 0u) << errors[0].ToString();
}

// Each row is built to break one rule only. LevelSceneMissing lists three levels and so takes
// SkillTables(3); with two entries per table, the short tables would be reported too.
// LevelNotInBuild keeps the scene file and drops only the build entry, hence its shorter message.
// SkillEntryOfAnotherType renames index 3 from "Range" to "Speed", whose own index is 2.
// LanguageMissing removes the English table while the start scene still uses a term, and must give
// no second error for that term.
INSTANTIATE_TEST_SUITE_P(
    EachRule, BrokenContentTest,
    testing::Values(
        BrokenCase{"StartSceneNotFirst", "build.json", R"({"scenes": ["L1", "SC Start", "L2"]})",
                   "build.json: /scenes/0: the build's first scene must be \"SC Start\""},
        BrokenCase{"LevelSceneMissing", "data/GlobalData.json",
                   GlobalDataWith({{{"sceneName", "L1"}}, {{"sceneName", "L2"}}, {{"sceneName", "L3"}}}, SkillTables(3))
                       .dump(),
                   "data/GlobalData.json: /levelDatas/2/sceneName: the level scene \"L3\" has no file scenes/L3.json and is "
                   "not in build.json"},
        BrokenCase{"LevelNotInBuild", "build.json", R"({"scenes": ["SC Start", "L1"]})",
                   "data/GlobalData.json: /levelDatas/1/sceneName: the level scene \"L2\" is not in build.json"},
        BrokenCase{"NoLevels", "data/GlobalData.json", GlobalDataWith(json::array(), SkillTables(2)).dump(),
                   "data/GlobalData.json: /levelDatas: the campaign lists no level"},
        BrokenCase{"SkillEntryOfAnotherType", "data/GlobalData.json",
                   GlobalDataWith(kTwoLevels, SkillsWith([](json& s) { s[3]["type"] = "Speed"; })).dump(),
                   "data/GlobalData.json: /skillDatas/3/type: entry 3 describes \"Speed\" (type 2)"},
        BrokenCase{"SkillTableMissing", "data/GlobalData.json",
                   GlobalDataWith(kTwoLevels, SkillsWith([](json& s) { s.erase(4); })).dump(),
                   "data/GlobalData.json: /skillDatas: expected one skill table per skill type (5), found 4"},
        BrokenCase{"SkillTableShort", "data/GlobalData.json",
                   GlobalDataWith(kTwoLevels, SkillsWith([](json& s) { s[1]["skillLevelDatas"].erase(1); })).dump(),
                   "data/GlobalData.json: /skillDatas/1/skillLevelDatas: 1 entries for 2 levels"},
        BrokenCase{"NegativePrice", "data/GlobalData.json",
                   GlobalDataWith(kTwoLevels, SkillsWith([](json& s) { s[2]["skillLevelDatas"][1]["coin"] = -5; }))
                       .dump(),
                   "data/GlobalData.json: /skillDatas/2/skillLevelDatas/1/coin: a price is never negative"},
        BrokenCase{"ResourceTemplateMissing", "templates/SYS Haptic Manager.json", std::nullopt,
                   "templates/SYS Haptic Manager.json: /: the resource template \"SYS Haptic Manager\" is missing"},
        BrokenCase{"ResourceWithoutItsComponent", "templates/SYS Haptic Manager.json", R"({"name": "Haptics"})",
                   "templates/SYS Haptic Manager.json: /components: the resource template has no HapticManager"},
        BrokenCase{"DataManagerWithoutGlobalData", "templates/SYS Data Manager.json",
                   R"({"components": [{"type": "DataManager", "prefabCategory": "data/PrefabCategory",
                       "playerData": "data/PlayerData"}]})",
                   "templates/SYS Data Manager.json: /components/0/globalData: DataManager needs globalData"},
        BrokenCase{"DogTagTemplateUnset", "data/PrefabCategory.json",
                   R"({"type": "PrefabCategory", "itemDogTag": null, "itemDogTagGold": "templates/Tag"})",
                   "data/PrefabCategory.json: /itemDogTag: PrefabCategory needs itemDogTag"},
        BrokenCase{"BombKindWithoutItsBomb", "data/Bomb.json",
                   R"({"type": "BombData", "explosionPrefab": "templates/Blast"})",
                   "data/Bomb.json: /bombPrefab: BombData needs bombPrefab"},
        BrokenCase{"DropsPastTheBound", "templates/Enemy.json",
                   R"({"components": [{"type": "Enemy", "itemCount": 65535}]})",
                   "templates/Enemy.json: /components/0/itemCount: 65535 is not 0..32"},
        BrokenCase{"NegativeDrops", "templates/Enemy.json", R"({"components": [{"type": "Enemy", "itemCount": -1}]})",
                   "templates/Enemy.json: /components/0/itemCount: -1 is not 0..32"},
        BrokenCase{"BulletsThatAreGuns", "templates/Gun.json",
                   R"({"components": [{"type": "EnemyWeapon", "bulletPrefab": "templates/Gun"}]})",
                   "templates/Gun.json: /components/0/bulletPrefab: \"templates/Gun\" has no EnemyBullet"},
        BrokenCase{"BulletsThatAreGunsByAnOverride", "scenes/L1.json",
                   R"({"objects": [{"components": [{"type": "GameManager"}]},
                                   {"template": "Gun", "overrides": {":EnemyWeapon": {"bulletPrefab": "templates/Gun"}}}]})",
                   "scenes/L1.json: /objects/1/overrides/:EnemyWeapon/bulletPrefab: \"templates/Gun\" has no EnemyBullet"},
        BrokenCase{"AudioUnitWithoutItsUnit", "templates/SYS Audio Manager.json",
                   R"({"components": [{"type": "AudioManager", "category": "data/Sounds", "audioUnitPrefab": "templates/Tag"}]})",
                   "templates/SYS Audio Manager.json: /components/0/audioUnitPrefab: \"templates/Tag\" has no AudioUnit"},
        BrokenCase{"DogTagThatIsNoItem", "data/PrefabCategory.json",
                   R"({"type": "PrefabCategory", "itemDogTag": "templates/Gun", "itemDogTagGold": "templates/Tag"})",
                   "data/PrefabCategory.json: /itemDogTag: \"templates/Gun\" has no Item"},
        BrokenCase{"DropsPlacedUnderATemplate", "scenes/L1.json",
                   R"({"objects": [{"components": [{"type": "GameManager", "itemArea": "templates/Tag"}]}]})",
                   "scenes/L1.json: /objects/0/components/0/itemArea: the game places clones under it"},
        BrokenCase{"LevelWithoutItsManager", "scenes/L1.json", R"({"objects": [{"template": "Gun"}]})",
                   "scenes/L1.json: /objects: a level scene needs a GameManager"},
        BrokenCase{"TermMissingInGerman", "localization/German.json", R"({"language": "German", "terms": {}})",
                   "scenes/SC Start.json: /objects/0/children/0/components/0/term: the term \"Title\" has no entry in "
                   "localization/German.json"},
        BrokenCase{"LanguageMissing", "localization/English.json", std::nullopt,
                   "localization/English.json: /: the game ships in English, but there is no table for it"}),
    [](const testing::TestParamInfo<BrokenCase>& param) { return std::string(param.param.name); });

// The label's own text, "Title", exists in both languages, but the scene overrides it with "Quit",
// which exists in neither. The value after the override must be looked up as well.
TEST(ContentRulesTest, ATermInATemplateOverrideCountsAsUsed) {
  test_support::TempDir dir;
  WriteValidContent(dir);
  dir.Write("templates/Label.json", R"({"components": [{"type": "TermProbe", "term": "Title"}]})");
  // Replacing this scene also drops its manager, so the Manager template is placed to keep the
  // level rule satisfied.
  dir.Write("scenes/L1.json", R"({"objects": [{"template": "Label", "overrides": {":TermProbe": {"term": "Quit"}}},
                                               {"template": "Manager"}]})");
  const auto errors = CheckEverything(dir.str());
  // One missing term gives two errors, one for each language table.
  ASSERT_EQ(errors.size(), 2u) << Listing(errors);
  for (const auto& e : errors) {
    EXPECT_EQ(e.file, "scenes/L1.json");
    // The pointer leads to the override in the scene, where the wrong term was written, not to the
    // template.
    EXPECT_EQ(e.pointer, "/objects/0/overrides/:TermProbe/term");
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
