/*
 * Plays the game flow around a level and checks which page opens, which scene loads, what level is
 * saved and which progression events go out. The fixture builds the UI root, its pages and
 * counters, and a manager with enemies while the canvas is inactive, then activates it so that
 * waking code finds its references set. A scene move is requested in one step and the new scene is
 * active after the next, so events are compared before that step and the scene name after it. The
 * saved level counts from 0 while scene names count from 1: a saved 2 means "SC Level 3".
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "combat/Enemy.h"
#include "combat/EnemyArea.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LevelSaveData.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/EventBus.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "ui/UIButton.h"
#include "ui/UICounter.h"
#include "ui/UIPage.h"
#include "ui/UiTestSupport.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using Strings = std::vector<std::string>;

// A level scene's UI root with its four pages, its counters and a game manager with enemies.
class UIGameFlowTest : public ui_test::UiTest {
 protected:
  // The scene is set up here and not in SetUp because its name decides which page opens, so each
  // test has to choose it.
  void Build(const std::string& scene) {
    SetUpScene(scene);
    BuildCast();
  }
  // The cast in the active scene.
  void BuildCast() {
    canvasObject->SetActive(false);  // wired before it wakes, as a loaded scene would be
    ui = &AddUIGame();
    // Each pair holds the address of a page field and an object name, so the assignment through
    // the pointer at the end of the loop fills the field on the UI root.
    for (auto [page, name] : {std::pair{&ui->pageMenu, "Menu"}, {&ui->pageGame, "Game"},
                              {&ui->pageUpgrade, "Upgrade"}, {&ui->pageFail, "Fail"}}) {
      UIPage& p = Rect(name).gameObject().AddComponent<UIPage>();
      // With this set, a page that is out also has its object inactive, which the tests rely on
      // when they check ActiveSelf.
      p.activeWhenIn = true;
      *page = &p;
    }
    ui->dogTagCounter = &Counter("Dog Tags");
    ui->enemyCounter = &Counter("Enemies");

    GameObject& managerObject = runtime->CreateGameObject("Game Manager");
    manager = &managerObject.AddComponent<GameManager>();
    GameObject& enemies = runtime->CreateGameObject("Enemy Area");
    enemies.transform().SetParent(&managerObject.transform());
    manager->enemyArea = &enemies.AddComponent<EnemyArea>();
    // The enemy with 0 health does not count as alive, so these three give an enemy count of 2.
    for (int hp : {10, 0, 5}) {
      GameObject& e = runtime->CreateGameObject("Enemy");
      e.transform().SetParent(&enemies.transform());
      // An enemy fills its health from maxHp when it starts.
      Enemy& enemy = e.AddComponent<Enemy>();
      enemy.maxHp = hp;
      enemy.SetHP(hp);
    }
    canvasObject->SetActive(true);
  }
  UICounter& Counter(const std::string& name) {
    GameObject& object = Rect(name).gameObject();
    UICounter& counter = object.AddComponent<UICounter>();
    counter.text = &object.AddComponent<engine::Text>();
    return counter;
  }
  // Sets every skill's price at the level index.
  void Prices(int level, std::vector<int> coins) {
    // Writes straight into the global data. The index is not checked, so coins must not be longer
    // than the skill list, and the level must exist for each skill written.
    auto& skills = DataManager::GlobalData().skillDatas;
    for (size_t t = 0; t < coins.size(); ++t) skills[t].skillLevelDatas[static_cast<size_t>(level)].coin = coins[t];
  }
  // Both halves matter: a page can be active before the root has chosen one, and its tween state
  // alone does not show that its object is active.
  static bool In(const engine::Ref<UIPage>& page) { return page->gameObject().ActiveSelf() && page->State(); }
  std::string Active() const { return runtime->scenes().GetActiveScene().Name(); }

  UIGame* ui = nullptr;
  GameManager* manager = nullptr;
};

TEST_F(UIGameFlowTest, ALevelSceneOpensOnTheGamePageWithItsCountersSet) {
  Build("SC Level 2");
  for (auto* page : {&ui->pageMenu, &ui->pageGame, &ui->pageUpgrade, &ui->pageFail})
    EXPECT_TRUE((*page)->gameObject().ActiveSelf()) << "untouched until the root first becomes active";
  // Stored before the first step because the manager reads it when it starts.
  runtime->prefs().SetInt("Coin", 1234);
  runtime->StepFrames(2);
  EXPECT_TRUE(In(ui->pageGame));
  EXPECT_FALSE(ui->pageMenu->gameObject().ActiveSelf());
  EXPECT_FALSE(ui->pageUpgrade->gameObject().ActiveSelf());
  EXPECT_FALSE(ui->pageFail->gameObject().ActiveSelf());
  EXPECT_EQ(ui->enemyCounter->Count(), 2);
  EXPECT_EQ(ui->dogTagCounter->Count(), 1234) << "from the manager's start";
  EXPECT_EQ(ui->dogTagCounter->text->GetText(), "1,234");

  // Child 0 has 10 health; killing it leaves only the enemy with 5. The event is emitted by hand,
  // and the counter is up to date as soon as Emit returns, without a step.
  manager->enemyArea->gameObject().Child(0).GetComponent<Enemy>()->SetHP(0);
  runtime->events().Emit(Events::ENEMY_COUNT_CHANGED);
  EXPECT_EQ(ui->enemyCounter->Count(), 1);
  manager->SetDogTagAmount(7);
  EXPECT_EQ(ui->dogTagCounter->Count(), 7);
}

TEST_F(UIGameFlowTest, TheStartSceneOpensOnTheMenuAndStartGameLoadsTheSavedLevel) {
  Build("SC Start");
  runtime->StepFrames(2);
  EXPECT_TRUE(In(ui->pageMenu));
  EXPECT_FALSE(ui->pageGame->gameObject().ActiveSelf());

  LevelSaveData::SetLevel(2);
  UIButton& play = Pressable<UIButton>("Play");
  // The action is bound by its name as a string, so renaming the method means changing this text
  // too; the compiler will not catch a mismatch.
  play.PointerClick.AddAction(*ui, "StartGame");
  runtime->Step();
  Tap(ScreenCentre(*play.GetComponent<engine::RectTransform>()));
  EXPECT_EQ(Progression(), Strings{"start SC Start"}) << "the scene being left";
  runtime->Step();
  EXPECT_EQ(Active(), "SC Level 3");
}

TEST_F(UIGameFlowTest, FortyDogTagsOpenTheUpgradePageWhenOneSkillCostsNoMore) {
  Build("SC Level 2");
  runtime->Step();
  // With 40 tags only the price of 30 is within reach, and one affordable skill is enough to open
  // the page.
  Prices(1, {50, 30, 60, 70, 80});
  manager->SetDogTagAmount(40);
  manager->GameFinished();
  EXPECT_EQ(Progression(), Strings{"complete SC Level 2"});
  runtime->Step();
  EXPECT_TRUE(In(ui->pageUpgrade));
  EXPECT_TRUE(In(ui->pageGame)) << "the game page stays under it";
  // The upgrade page holds the move back: finishing the level has neither requested a load nor
  // advanced the saved level.
  EXPECT_FALSE(runtime->scenes().HasPendingLoad());
  EXPECT_EQ(LevelSaveData::GetLevel(), 0);
}

TEST_F(UIGameFlowTest, WithNothingAffordableTheNextLevelLoadsWithoutThePage) {
  Build("SC Level 2");
  LevelSaveData::SetLevel(1);
  runtime->Step();
  // The cheapest price is 41, one more than the 40 tags held, which pins the limit from the other
  // side.
  Prices(1, {50, 41, 60, 70, 80});
  manager->SetDogTagAmount(40);
  manager->GameFinished();
  // Both events are out before any step, so GameFinished itself reports the completion and then
  // makes the move.
  EXPECT_EQ(Progression(), (Strings{"complete SC Level 2", "start SC Level 2"}));
  EXPECT_FALSE(ui->pageUpgrade->gameObject().ActiveSelf());
  EXPECT_EQ(LevelSaveData::GetLevel(), 2);
  runtime->Step();
  EXPECT_EQ(Active(), "SC Level 3");
}

TEST_F(UIGameFlowTest, ContinuingAfterTheLastLevelClearsProgressAndLoadsTheFirstScene) {
  Build("SC Level 3");
  // Index 2 is the last level. Continuing would need index 3, so the saved level goes back to 0
  // and the start scene loads.
  LevelSaveData::SetLevel(2);
  runtime->Step();
  UIButton& next = Pressable<UIButton>("Continue");
  next.PointerClick.AddAction(*ui, "OnContinueClick");
  runtime->Step();
  Tap(ScreenCentre(*next.GetComponent<engine::RectTransform>()));
  EXPECT_EQ(Progression(), Strings{"start SC Level 3"});
  EXPECT_EQ(LevelSaveData::GetLevel(), 0);
  runtime->Step();
  EXPECT_EQ(Active(), "SC Start");
}

TEST_F(UIGameFlowTest, ASecondSceneMoveInTheSameFrameIsIgnored) {
  Build("SC Level 1");
  runtime->Step();
  UIButton& left = Pressable<UIButton>("Continue A", {-300.f, 0.f});
  UIButton& right = Pressable<UIButton>("Continue B", {300.f, 0.f});
  left.PointerClick.AddAction(*ui, "OnContinueClick");
  right.PointerClick.AddAction(*ui, "OnContinueClick");
  runtime->Step();
  // Two pointer ids hold both buttons at once, and releasing them together gives two clicks in one
  // frame. If both were obeyed, the saved level would be 2 and the start event would appear twice.
  runtime->input().QueuePointerDown(1, ScreenCentre(*left.GetComponent<engine::RectTransform>()));
  runtime->input().QueuePointerDown(2, ScreenCentre(*right.GetComponent<engine::RectTransform>()));
  runtime->Step();
  runtime->input().QueueReleaseAll();
  runtime->Step();
  EXPECT_EQ(LevelSaveData::GetLevel(), 1) << "advanced once";
  EXPECT_EQ(Progression(), Strings{"start SC Level 1"});
}

TEST_F(UIGameFlowTest, FailingOpensTheFailPageThenRestartOrQuitLoadWithoutAnEvent) {
  Build("SC Level 2");
  // Index 1 matches "SC Level 2", so a restart has to load the same scene again.
  LevelSaveData::SetLevel(1);
  runtime->Step();
  manager->GameFailed();
  EXPECT_EQ(Progression(), Strings{"fail SC Level 2"});
  runtime->Step();
  EXPECT_TRUE(In(ui->pageFail));

  ui->OnRestartClick();
  runtime->Step();
  EXPECT_EQ(Active(), "SC Level 2");
  // The list is unchanged since the failure, which shows that the restart reported nothing.
  EXPECT_EQ(Progression(), Strings{"fail SC Level 2"});

  // The restart replaced the scene, so ui and manager still point at the old cast. They must be
  // rebuilt before the next call uses them.
  MakeStage();
  BuildCast();
  runtime->Step();
  ui->OnQuitClick();
  runtime->Step();
  EXPECT_EQ(Active(), "SC Start");
  EXPECT_EQ(LevelSaveData::GetLevel(), 1) << "quitting keeps the saved level";
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
