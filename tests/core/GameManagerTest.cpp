/*
 * Exercises the manager of a level: dog tags, player level, containers, portal, enemy queries,
 * level index, the end of a level and the start of its services. Each test begins in "SC Level 2"
 * with the base fixture's small content, then builds the cast in code with MakeManager(). Some
 * work happens as soon as the manager is created and some only in the first Step(), so the place
 * of that call matters. Loading another scene calls for a new manager, while the runtime's
 * services and their counts carry on.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "combat/Enemy.h"
#include "combat/EnemyArea.h"
#include "core/CoreTestSupport.h"
#include "core/DataManager.h"
#include "core/DogTagSaveData.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/services/Analytics.h"
#include "platform/services/EventBus.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/SocialSdk.h"
#include "player/Player.h"
#include "ui/UIGame.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using engine::Vector3;

// A level scene's cast built in code: the manager with its containers, the soldier, the UI root and
// the enemy area.
class GameManagerTest : public core_test::CoreTest {
 protected:
  // The scene chosen here is the second of the three listed levels, which the level index test
  // relies on.
  void SetUp() override {
    Start();
    EnterScene("SC Level 2");
  }

  // Links the enemy area, soldier and portal to the manager through its fields, but only creates
  // the UI root. No step is run, so a caller can still look at the state before the first frame.
  // `portal` and `ui` then refer to the latest cast.
  GameManager& MakeManager() {
    GameObject& root = runtime->CreateGameObject("Game Manager");
    GameManager& gm = root.AddComponent<GameManager>();
    GameObject& enemies = runtime->CreateGameObject("Enemies");
    enemies.transform().SetParent(&root.transform());
    gm.enemyArea = &enemies.AddComponent<EnemyArea>();
    GameObject& soldier = runtime->CreateGameObject("Soldier");
    gm.player = &soldier.AddComponent<Player>();
    portal = &runtime->CreateGameObject("Portal");
    gm.portalObject = portal;
    ui = &runtime->CreateGameObject("UI").AddComponent<UIGame>();
    return gm;
  }
  // Needs the manager's enemy area to be set. The enemy becomes a direct child of it, in call
  // order, and its position is set after parenting.
  Enemy& AddEnemy(GameManager& gm, const std::string& name, int hp, Vector3 position = {}) {
    GameObject& e = runtime->CreateGameObject(name);
    e.transform().SetParent(&gm.enemyArea->transform());
    e.transform().SetPosition(position);
    Enemy& enemy = e.AddComponent<Enemy>();
    enemy.SetHP(hp);
    return enemy;
  }
  // Turns the pointers into names so that both membership and order can be compared at once.
  static std::vector<std::string> Names(const std::vector<Enemy*>& enemies) {
    std::vector<std::string> names;
    for (const Enemy* e : enemies) names.push_back(e->gameObject().Name());
    return names;
  }

  GameObject* portal = nullptr;
  UIGame* ui = nullptr;
};

TEST_F(GameManagerTest, RegistersWhenCreatedAndStartsFromTheSavedDogTags) {
  // Stored before the manager exists, since the amount is read from here when the level starts.
  runtime->prefs().SetInt("Coin", 7);
  int emitted = 0;
  runtime->events().StartListening(Events::DOG_TAG_AMOUNT_CHANGED, [&] { ++emitted; });
  GameManager& gm = MakeManager();
  EXPECT_EQ(GameManager::instance.Get(), &gm);
  EXPECT_FALSE(runtime->analytics().IsInitialized());
  // Creation alone announces nothing; the saved amount, the event and analytics all arrive with
  // the first step.
  EXPECT_EQ(emitted, 0);

  runtime->Step();
  EXPECT_TRUE(runtime->analytics().IsInitialized());
  EXPECT_EQ(gm.DogTagAmount(), 7);
  EXPECT_EQ(emitted, 1);
  EXPECT_EQ(gm.PlayerLevel(), 1);
  // A new manager starts at level 1 with 15 experience, not 0; the level change test builds on
  // this.
  EXPECT_EQ(gm.PlayerExp(), 15);
}

TEST_F(GameManagerTest, DogTagWriteEmitsThenSavesEvenWhenUnchanged) {
  GameManager& gm = MakeManager();
  runtime->Step();
  // Recording both values at the moment of the event reveals the order: the new amount is already
  // visible while the store still holds the old one.
  std::vector<std::pair<int, int>> seen;  // (amount, stored "Coin") at each emit
  runtime->events().StartListening(Events::DOG_TAG_AMOUNT_CHANGED,
                                   [&] { seen.emplace_back(gm.DogTagAmount(), DogTagSaveData::Get()); });
  gm.SetDogTagAmount(25);
  EXPECT_EQ(DogTagSaveData::Get(), 25);
  // Removing the key makes a second save of the same amount detectable; if equal values were
  // skipped, the key would stay absent.
  runtime->prefs().DeleteKey("Coin");
  gm.SetDogTagAmount(25);
  // Both events show 25 in memory and 0 in the store, so the event comes before the save each
  // time.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{25, 0}, {25, 0}}));
  EXPECT_TRUE(runtime->prefs().HasKey("Coin"));
  EXPECT_EQ(DogTagSaveData::Get(), 25);
}

TEST_F(GameManagerTest, PlayerLevelChangeResetsExperience) {
  GameManager& gm = MakeManager();
  runtime->Step();
  // Writing the current level again is no change and leaves the 15 experience alone; only moving
  // to level 2 clears it.
  gm.SetPlayerLevel(1);
  EXPECT_EQ(gm.PlayerExp(), 15);
  gm.SetPlayerLevel(2);
  EXPECT_EQ(gm.PlayerLevel(), 2);
  EXPECT_EQ(gm.PlayerExp(), 0);
}

TEST_F(GameManagerTest, ContainersAreDirectChildrenCachedWhileTheyExist) {
  GameManager& gm = MakeManager();
  // Finding nothing is not remembered: the same query succeeds below once the child exists.
  EXPECT_EQ(gm.DebrisArea(), nullptr);
  GameObject& nested = runtime->CreateGameObject("FX Area");
  nested.transform().SetParent(&gm.enemyArea->transform());
  EXPECT_EQ(gm.FxArea(), nullptr);  // not a direct child

  GameObject& debris = runtime->CreateGameObject("Debris Area");
  debris.transform().SetParent(&gm.transform());
  EXPECT_EQ(gm.DebrisArea(), &debris);
  debris.SetName("Renamed");
  EXPECT_EQ(gm.DebrisArea(), &debris);  // the cache answers

  runtime->Destroy(debris);
  runtime->Step();
  // The cached object is dropped once it has been destroyed, and the search by name starts again.
  EXPECT_EQ(gm.DebrisArea(), nullptr);
  GameObject& again = runtime->CreateGameObject("Debris Area");
  again.transform().SetParent(&gm.transform());
  EXPECT_EQ(gm.DebrisArea(), &again);
}

TEST_F(GameManagerTest, PortalSwitchActsOnlyOnChanges) {
  GameManager& gm = MakeManager();
  portal->SetActive(false);  // as a scene might place it
  // The manager's own flag starts as true, so this write changes nothing even though the object
  // itself is inactive. Only the later false-to-true change activates it.
  gm.SetPortalEnabled(true);
  EXPECT_FALSE(portal->ActiveSelf());
  gm.SetPortalEnabled(false);
  EXPECT_FALSE(portal->ActiveSelf());
  gm.SetPortalEnabled(true);
  EXPECT_TRUE(portal->ActiveSelf());

  portal->SetActive(false);
  gm.SetPortalEnabled(true);  // unchanged: the object is left alone
  EXPECT_FALSE(portal->ActiveSelf());
}

TEST_F(GameManagerTest, FirstWriteOfFalseHidesThePortal) {
  GameManager& gm = MakeManager();
  // The flag starts as true, so the very first false is a real change and reaches the object.
  gm.SetPortalEnabled(false);
  EXPECT_FALSE(portal->ActiveSelf());
}

TEST_F(GameManagerTest, LivingEnemiesAreDirectChildrenWithHealthInChildOrder) {
  // Four things must be left out: an enemy without health, a child without an Enemy component, an
  // enemy nested below another enemy and, later, one whose health drops to 0.
  GameManager& gm = MakeManager();
  AddEnemy(gm, "A", 1);
  AddEnemy(gm, "Dead", 0);
  runtime->CreateGameObject("Crate").transform().SetParent(&gm.enemyArea->transform());
  Enemy& c = AddEnemy(gm, "C", 100);
  GameObject& nested = runtime->CreateGameObject("Nested");
  nested.transform().SetParent(&c.transform());
  nested.AddComponent<Enemy>().SetHP(50);

  EXPECT_EQ(Names(gm.AllEnemys()), (std::vector<std::string>{"A", "C"}));
  c.SetHP(0);
  EXPECT_EQ(Names(gm.AllEnemys()), (std::vector<std::string>{"A"}));
  // Without an enemy area the list is empty.
  gm.enemyArea = nullptr;
  EXPECT_TRUE(gm.AllEnemys().empty());
}

TEST_F(GameManagerTest, NearestEnemyMeasuresInAllThreeAxes) {
  GameManager& gm = MakeManager();
  // From x = 10 the distances are 4 to "Far", about 5.1 to "Above" (the root of 1 + 25) and 2 to
  // "Near". Ignoring height would make "Above" the nearest at 1. The dead enemy at 0.5 is closer
  // than all of them and must not be picked.
  gm.player->transform().SetPosition({10, 0, 0});
  EXPECT_EQ(gm.NearestEnemy(), nullptr);
  AddEnemy(gm, "Dead", 0, {10, 0, 0.5f});
  EXPECT_EQ(gm.NearestEnemy(), nullptr);
  AddEnemy(gm, "Far", 5, {14, 0, 0});
  AddEnemy(gm, "Above", 5, {11, 5, 0});  // nearest on the ground plane, not in space
  AddEnemy(gm, "Near", 5, {10, 0, -2});
  ASSERT_NE(gm.NearestEnemy(), nullptr);
  EXPECT_EQ(gm.NearestEnemy()->gameObject().Name(), "Near");
}

TEST_F(GameManagerTest, LevelIndexComesFromTheActiveSceneName) {
  GameManager& gm = MakeManager();
  // Counted from 0, so "SC Level 2" gives 1.
  EXPECT_EQ(gm.CurrentLevelIndex(), 1);
  auto& levels = DataManager::GlobalData().levelDatas;
  // This edits the shared data in place. The scene name is now listed twice, and the first match
  // wins.
  levels.insert(levels.begin(), LevelData{"SC Level 2"});  // now at 0 and 2
  EXPECT_EQ(gm.CurrentLevelIndex(), 0);
  levels[0].sceneName = "sc level 2";  // names compare exactly
  EXPECT_EQ(gm.CurrentLevelIndex(), 2);

  // A scene that no level lists falls back to index 0, the same answer as for the first level.
  for (const char* unlisted : {"SC Start", "SC Bonus"}) {
    EnterScene(unlisted);
    EXPECT_EQ(MakeManager().CurrentLevelIndex(), 0) << unlisted;
  }
}

TEST_F(GameManagerTest, TheLevelEndsOnceWhicheverComesFirst) {
  GameManager& gm = MakeManager();
  // The first call decides the outcome; the two that follow must add no further event.
  gm.GameFinished();
  gm.GameFailed();
  gm.GameFinished();
  EXPECT_TRUE(gm.IsStop());
  auto count = [&](engine::ProgressionStatus status) {
    int n = 0;
    // Each comparison adds 1 when the status matches and 0 otherwise.
    for (const auto& e : runtime->analytics().Events()) n += e.status == status;
    return n;
  };
  EXPECT_EQ(count(engine::ProgressionStatus::Complete), 1);
  EXPECT_EQ(count(engine::ProgressionStatus::Fail), 0);

  EnterScene("SC Level 3");  // a fresh manager
  GameManager& next = MakeManager();
  EXPECT_FALSE(next.IsStop());
  next.player->SetHP(30);
  // Health below zero counts as death and ends the level as failed, so the GameFinished() that
  // follows is ignored.
  next.player->SetHP(-5);  // the soldier's death fails the level
  next.GameFinished();
  EXPECT_EQ(count(engine::ProgressionStatus::Fail), 1);
  // Still 1 from the previous level, because the analytics events belong to the runtime and
  // outlive the scene.
  EXPECT_EQ(count(engine::ProgressionStatus::Complete), 1);
}

TEST_F(GameManagerTest, EndingWithoutAUiRootStillStops) {
  GameManager& gm = MakeManager();
  runtime->Destroy(ui->gameObject());
  // The destruction takes effect in this step, so the level then ends with no UI root present.
  runtime->Step();
  gm.GameFailed();
  EXPECT_TRUE(gm.IsStop());
}

TEST_F(GameManagerTest, SocialSdkIsInitialisedOnceAndActivatedPerLevel) {
  engine::SocialSdk& sdk = runtime->social();
  MakeManager();
  // True without any step, so the SDK is set up while the manager is being created, unlike
  // analytics.
  EXPECT_TRUE(sdk.IsInitialized());
  EXPECT_EQ(sdk.ActivationCount(), 1);
  EnterScene("SC Level 3");
  MakeManager();
  // The count rises by one for the second manager.
  EXPECT_EQ(sdk.ActivationCount(), 2);

  // The SDK covering the game pauses scaled time, also after the manager that set it up is gone.
  sdk.SetGameShown(false);
  EXPECT_EQ(runtime->time().timeScale, 0.f);
  sdk.SetGameShown(true);
  EXPECT_EQ(runtime->time().timeScale, 1.f);
}

TEST_F(GameManagerTest, FailedSdkInitialisationIsLoggedAndIgnored) {
  // Must come before MakeManager(), since creating the manager is what tries to initialise the
  // SDK.
  runtime->social().SetFailInitialization(true);
  GameManager& gm = MakeManager();
  EXPECT_FALSE(runtime->social().IsInitialized());
  EXPECT_TRUE(runtime->log().Contains("social SDK failed to initialise"));
  runtime->Step();
  // The failure stays confined to the SDK: analytics still starts in the first step and the level
  // keeps running.
  EXPECT_TRUE(runtime->analytics().IsInitialized());
  EXPECT_FALSE(gm.IsStop());
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
