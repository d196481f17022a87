/*
 * Runs a level scene loaded from a content file and plays it through real input, from the authored
 * layout to the saved result. The fixture copies the scene file into the test content, starts the
 * runtime and enters the scene. The tests then find objects by path and tap or drag on them, so
 * the event lists in the content must connect the buttons to the game code.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/GameManager.h"
#include "core/SkillSaveData.h"
#include "platform/input/Joystick.h"
#include "platform/object/Transform.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/Haptics.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "ui/UICounter.h"
#include "ui/UIPage.h"
#include "ui/UiTestSupport.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;

// A level scene's UI written as content, as designers author it: pages, a skill entry and its buy
// button wired by event lists, the joystick area and the safe area.
class UISceneContentTest : public core_test::CoreTest {
 protected:
  void SetUp() override {
    // Done before the runtime starts, so that entering the scene reads this file. Without the
    // overwrite option the copy would fail if a scene of that name were already there.
    std::filesystem::copy_file(std::filesystem::path(GRENADIER_FIXTURES_DIR) / "ui" / "SC Level 1.json",
                               content.path() / "scenes" / "SC Level 1.json",
                               std::filesystem::copy_options::overwrite_existing);
    Start();
    EnterScene("SC Level 1");
    // A fatal failure in SetUp makes the test framework skip the test body, which relies on this
    // instance.
    ASSERT_TRUE(UIGame::instance);
  }
  GameObject& Find(const std::string& path) const {
    engine::Transform* found = UIGame::instance->transform().Find(path);
    EXPECT_NE(found, nullptr) << path;
    return found->gameObject();
  }
  void Tap(const GameObject& o) {
    const engine::Vector2 p = engine::EventSystem::ScreenCenterOf(*o.GetComponent<engine::RectTransform>());
    // Both events are queued at once, but press and release take a frame each, hence the two
    // steps.
    runtime->input().QueuePointerDown(0, p);
    runtime->input().QueuePointerUp(0, p);
    runtime->StepFrames(2);
  }
};

TEST_F(UISceneContentTest, TheAuthoredUpgradePageSellsASkillThroughItsButton) {
  UIGame& ui = *UIGame::instance;
  runtime->Step();
  EXPECT_TRUE(ui.pageGame->State());
  EXPECT_FALSE(ui.pageUpgrade->gameObject().ActiveSelf());
  EXPECT_TRUE(runtime->log().Contains("New safe area applied to Safe Area"));

  // Index 1 is the Health skill and index 0 the prices of the first level, which match this scene
  // and the entry tapped below.
  auto& health = DataManager::GlobalData().skillDatas[1].skillLevelDatas[0];
  health.coin = 25;
  health.data = 0.5f;
  GameManager::instance->SetDogTagAmount(40);
  EXPECT_EQ(ui.dogTagCounter->text->GetText(), "40");
  GameManager::instance->GameFinished();
  // Gives the upgrade page time to come in; its price label and button are used only after that.
  runtime->StepFrames(2);
  ASSERT_TRUE(ui.pageUpgrade->State());
  EXPECT_EQ(Find("Page Upgrade/Skill Health/Buy/Price").GetComponent<engine::Text>()->GetText(), "25");

  Tap(Find("Page Upgrade/Skill Health/Buy"));
  // 40 dog tags less the price of 25.
  EXPECT_EQ(GameManager::instance->DogTagAmount(), 15);
  EXPECT_FLOAT_EQ(SkillSaveData::Get(SkillData::Type::Health), 0.5f);
  ASSERT_FALSE(runtime->haptics().Played().empty());
  EXPECT_EQ(runtime->haptics().Played().back().kind, engine::HapticKind::LightImpact);
  // The purchase only requests the next scene; the load takes effect in the following frame.
  runtime->Step();
  EXPECT_EQ(runtime->scenes().GetActiveScene().Name(), "SC Level 2");
}

TEST_F(UISceneContentTest, TheAuthoredJoystickAreaSteersFromTheLowerHalf) {
  engine::Joystick& stick = *UIGame::instance->joystick;
  runtime->Step();
  runtime->input().QueuePointerDown(3, {540.f, 300.f});
  runtime->Step();
  // A drag of 300 pixels straight up from the press point is enough for full deflection. The step
  // before it lets the press register first.
  runtime->input().QueuePointerMove(3, {540.f, 600.f});
  runtime->Step();
  EXPECT_NEAR(stick.Vertical(), 1.f, 1e-5f);
  runtime->input().QueuePointerUp(3, {540.f, 600.f});
  // On a screen 1920 pixels high the halves meet at 960, so a press at 1500 misses the area. The
  // stick then reads as released although another finger is down.
  runtime->input().QueuePointerDown(4, {540.f, 1500.f});  // the upper half is not the stick's
  runtime->Step();
  EXPECT_FALSE(stick.IsPressed());
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
