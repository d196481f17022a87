/*
 * Loads the start scene once per language and compares the menu's hint label with the expected
 * translation. A fresh runtime is built for each language, so nothing carries over from the
 * previous pass.
 */
#include <gtest/gtest.h>

#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/Localization.h"
#include "platform/ui/Text.h"
#include "ui/UIGame.h"
#include "ui/UILocalizedText.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

// Returns a marker text when the UI or the label is absent, so the comparison in the test fails
// with a readable reason instead of crashing.
std::string MenuHint() {
  const UIGame* ui = UIGame::instance.Get();
  if (!ui) return "<no UI>";
  for (const UILocalizedText* label : ui->gameObject().GetComponentsInChildren<UILocalizedText>(true))
    if (label->term == "Tap To Start") return label->GetComponent<engine::Text>()->GetText();
  return "<no hint>";
}

TEST(UILocalizedTextTest, TheMenuShowsItsTermsInTheCurrentLanguage) {
  for (const auto& [language, expected] :
       {std::pair<const char*, const char*>{"English", "Tap to start"}, {"German", "Tippen zum Starten"}}) {
    engine::RuntimeOptions options;
    options.contentDir = GRENADIER_CONTENT_DIR;
    engine::Runtime runtime(options);
    // Set before the scene loads, so the labels start in this language.
    ASSERT_TRUE(runtime.localization().SetLanguage(language));
    runtime.scenes().LoadScene("SC Start");
    runtime.StepFrames(2);
    EXPECT_EQ(MenuHint(), expected) << language;
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
