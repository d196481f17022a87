// The language choice: given, remembered, read back, refused when it names nothing; and with it,
// every word on screen comes from the chosen table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <tuple>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "app/Diagnostics.h"
#include "app/LanguageSetting.h"
#include "core/GameManager.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/Localization.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "ui/UIPause.h"

namespace app {
namespace {

std::unique_ptr<engine::Runtime> LanguageTestRuntime(const test_support::TempDir& data) {
  engine::RuntimeOptions options;
  options.contentDir = GRENADIER_CONTENT_DIR;
  options.dataDir = data.str();
  return std::make_unique<engine::Runtime>(options);
}

TEST(LanguageSettingTest, AChoiceIsRememberedAndAnEmptyOneReadsTheStoredChoice) {
  struct Step {
    const char* given;       // "" for none
    int stored;              // written to the store before, -1 for nothing
    bool ok;
    const char* language;    // the table in use after
    int storedAfter;         // -1: no key
    const char* warning;     // part of stderr, "" for none
  };
  const Step steps[] = {
      {"", -1, true, "English", -1, ""},
      {"de", -1, true, "German", 1, ""},
      {"", 1, true, "German", 1, ""},
      {"en", 1, true, "English", 0, ""},
      {"", 7, true, "English", 7, "Settings.Language 7 names no language"},
      {"fr", -1, false, "English", -1, "no language \"fr\""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("given \"") + s.given + "\", stored " + std::to_string(s.stored));
    test_support::TempDir data;
    if (s.stored >= 0) LanguageTestRuntime(data)->prefs().SetInt(kLanguageKey, s.stored);
    std::ostringstream err;
    Diagnostics report(err);
    auto runtime = LanguageTestRuntime(data);
    EXPECT_EQ(ApplyLanguage(*runtime, s.given, report), s.ok);
    EXPECT_EQ(runtime->localization().CurrentLanguage(), s.language);
    EXPECT_EQ(runtime->prefs().GetInt(kLanguageKey, -1), s.storedAfter);
    if (*s.warning) {
      EXPECT_NE(err.str().find(s.warning), std::string::npos) << err.str();
    } else {
      EXPECT_EQ(err.str(), "");
    }
  }
}

// Content with only an English table: the default and a stored German choice play on in English,
// a German choice made now is refused.
TEST(LanguageSettingTest, ALanguageTheContentLacksIsRefusedOnlyWhenAskedForNow) {
  test_support::TempDir content;
  std::filesystem::copy(GRENADIER_CONTENT_DIR, content.path(), std::filesystem::copy_options::recursive);
  std::filesystem::remove(content.path() / "localization" / "German.json");
  for (const auto& [given, stored, ok] : {std::tuple{"", -1, true}, {"", 1, true}, {"de", -1, false}}) {
    SCOPED_TRACE(std::string("given \"") + given + "\", stored " + std::to_string(stored));
    engine::RuntimeOptions options;
    options.contentDir = content.str();
    engine::Runtime runtime(options);
    if (stored >= 0) runtime.prefs().SetInt(kLanguageKey, stored);
    std::ostringstream err;
    Diagnostics report(err);
    EXPECT_EQ(ApplyLanguage(runtime, given, report), ok) << err.str();
    EXPECT_EQ(runtime.localization().CurrentLanguage(), "English");
  }
}

std::set<std::string> TableTexts(const std::string& table) {
  std::ifstream in(std::string(GRENADIER_CONTENT_DIR) + "/localization/" + table + ".json");
  const nlohmann::json document = nlohmann::json::parse(in);
  std::set<std::string> texts;
  for (const auto& [term, text] : document.at("terms").items()) texts.insert(text.get<std::string>());
  return texts;
}

bool HasLetter(const std::string& text) {
  for (unsigned char c : text)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

// Whether the text is one of the table's, or one of its sentences with a number in the "{0}" slot.
bool FromLanguageTable(const std::string& shown, const std::set<std::string>& table) {
  if (table.count(shown)) return true;
  for (const std::string& text : table) {
    const size_t slot = text.find("{0}");
    if (slot == std::string::npos) continue;
    const std::string before = text.substr(0, slot), after = text.substr(slot + 3);
    if (shown.size() <= before.size() + after.size() || shown.compare(0, before.size(), before) != 0 ||
        shown.compare(shown.size() - after.size(), after.size(), after) != 0)
      continue;
    // The number: an optional sign, digits, an optional percent sign.
    std::string number = shown.substr(before.size(), shown.size() - before.size() - after.size());
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) number.erase(0, 1);
    if (!number.empty() && number.back() == '%') number.pop_back();
    if (!number.empty() && std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
      return true;
  }
  return false;
}

// Every text with a letter in it that is shown in the active scene and is not from the table.
std::vector<std::string> WordsNotFromTable(engine::Runtime& runtime, const std::set<std::string>& table) {
  std::vector<std::string> strays;
  for (const engine::GameObject* root : runtime.scenes().GetActiveScene().GetRootGameObjects())
    for (const engine::Text* text : root->GetComponentsInChildren<engine::Text>())
      if (text->Enabled() && HasLetter(text->GetText()) && !FromLanguageTable(text->GetText(), table))
        strays.push_back(text->gameObject().Name() + ": \"" + text->GetText() + "\"");
  return strays;
}

void StepLanguageFrames(engine::Runtime& runtime, int frames) {
  for (int i = 0; i < frames; ++i) runtime.Step();
}

TEST(LanguageSettingTest, EveryWordOnScreenComesFromTheChosenTable) {
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.code);
    test_support::TempDir data;
    auto runtime = LanguageTestRuntime(data);
    std::ostringstream err;
    Diagnostics report(err);
    ASSERT_TRUE(ApplyLanguage(*runtime, language.code, report)) << err.str();
    const std::set<std::string> table = TableTexts(language.table);

    runtime->scenes().LoadScene("SC Start");  // the menu
    StepLanguageFrames(*runtime, 120);
    EXPECT_EQ(WordsNotFromTable(*runtime, table), std::vector<std::string>{});

    runtime->scenes().LoadScene("SC Level 1");  // the game page, then the fail page
    StepLanguageFrames(*runtime, 60);
    EXPECT_EQ(WordsNotFromTable(*runtime, table), std::vector<std::string>{});
    game::GameManager* manager = game::GameManager::instance.Get();
    ASSERT_TRUE(manager && manager->player);
    manager->player->SetHP(0.f);
    StepLanguageFrames(*runtime, 180);
    EXPECT_EQ(WordsNotFromTable(*runtime, table), std::vector<std::string>{});

    runtime->scenes().LoadScene("SC Level 1");  // the pause page, then the upgrade page
    StepLanguageFrames(*runtime, 30);
    ASSERT_TRUE(game::UIPause::instance);
    game::UIPause::instance->Open();
    StepLanguageFrames(*runtime, 30);
    EXPECT_EQ(WordsNotFromTable(*runtime, table), std::vector<std::string>{});
    game::UIPause::instance->OnResumeClick();
    game::GameManager::instance->SetDogTagAmount(500);
    game::GameManager::instance->GameFinished();
    StepLanguageFrames(*runtime, 60);
    EXPECT_EQ(WordsNotFromTable(*runtime, table), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace app
