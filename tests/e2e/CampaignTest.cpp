// The shipped game played headless by the autopilot, from the start scene, through pointer input
// only, with its progress in a real data directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "app/Campaign.h"
#include "combat/Enemy.h"
#include "core/GameManager.h"
#include "destruction/BuildingFrag.h"
#include "core/LevelSaveData.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/PreferenceStore.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "player/Player.h"
#include "ui/UIGame.h"
#include "ui/UIPage.h"

namespace app {
namespace {
namespace GRENADIER_UNITY_ID {

constexpr long long kFrameLimit = 200000;  // far beyond a whole campaign

// Builds a runtime on the shipped content without loading a scene. Progress lives in the data
// directory, so a second call with the same directory stands for the player starting the game
// again.
std::unique_ptr<engine::Runtime> StartGame(const test_support::TempDir& data, std::uint32_t seed = 1) {
  engine::RuntimeOptions options;
  options.contentDir = GRENADIER_CONTENT_DIR;
  options.dataDir = data.str();
  options.seed = seed;
  return std::make_unique<engine::Runtime>(options);
}

// Reduces each line of the event log to "status progression", in the order written, so a whole run
// can be compared with a list of strings. A line without either key throws, and a log that cannot
// be opened gives an empty list.
std::vector<std::string> AnalyticsLines(const test_support::TempDir& data) {
  std::vector<std::string> lines;
  std::ifstream in(data.File("analytics.jsonl"));
  for (std::string line; std::getline(in, line);) {
    const auto event = nlohmann::json::parse(line);
    lines.push_back(event.at("status").get<std::string>() + " " + event.at("progression").get<std::string>());
  }
  return lines;
}

std::vector<std::string> ShippedLevels() {
  std::vector<std::string> names;
  // Numbered from 1, while the saved level counts from 0: saved level 2 is "SC Level 3", which is
  // kLevels[2].
  for (int i = 1; i <= 20; ++i) names.push_back("SC Level " + std::to_string(i));
  return names;
}
const std::vector<std::string> kLevels = ShippedLevels();

TEST(CampaignTest, PlaysThroughFromAFreshDataDirectoryAndComesBackToTheStart) {
  test_support::TempDir data;
  CampaignSummary summary;
  {
    // The runtime lives only in this block, so it is gone before the log is read and before
    // another one opens the same directory.
    auto runtime = StartGame(data);
    summary = Campaign(*runtime, {std::nullopt, kFrameLimit}).Play(nullptr, nullptr);
  }
  ASSERT_EQ(summary.stop, CampaignStop::Campaign) << Campaign::FormatSummary(summary);
  EXPECT_EQ(summary.scene, "SC Start");
  // Finishing the last level leads back to the start scene and sets the saved level to 0, so the
  // end state looks like a new game apart from what was earned.
  EXPECT_EQ(summary.savedLevel, 0);
  EXPECT_EQ(summary.levelsCompleted, static_cast<int>(kLevels.size()));

  // Every level in order, each repeated until it is complete.
  std::vector<std::string> completed;
  // The expected log is built up from the recorded attempts, because the number of failures is not
  // fixed in advance.
  std::vector<std::string> expectedAnalytics{"start SC Start"};
  for (const LevelAttempt& a : summary.attempts) {
    ASSERT_NE(a.outcome, AttemptOutcome::Unfinished) << a.scene;
    // The number of levels completed so far is the index of the level due. After two completions
    // each attempt must be on kLevels[2], "SC Level 3", until one of them succeeds.
    EXPECT_EQ(a.scene, kLevels[completed.size()]);
    if (a.outcome == AttemptOutcome::Complete) {
      // In this run a completed level means that every enemy was killed, not merely that the
      // portal was reached.
      EXPECT_EQ(a.killed, a.enemies) << a.scene;
      EXPECT_GT(a.health, 0.f) << a.scene;
      EXPECT_GT(a.play.bombsThrown, 0) << a.scene;
      completed.push_back(a.scene);
      expectedAnalytics.push_back("complete " + a.scene);
      expectedAnalytics.push_back("start " + a.scene);  // continuing names the level being left
    } else {
      // Compared exactly: health must end at zero and not below it.
      EXPECT_EQ(a.health, 0.f) << a.scene;
      expectedAnalytics.push_back("fail " + a.scene);  // a restart sends nothing
    }
  }
  EXPECT_EQ(completed, kLevels);
  EXPECT_EQ(AnalyticsLines(data), expectedAnalytics);

  // What was earned stays in the store after the campaign went back to level 0.
  auto again = StartGame(data);
  EXPECT_EQ(again->prefs().GetInt("Level", -1), 0);
  EXPECT_EQ(again->prefs().GetInt("Coin", -1), summary.dogTags);
  // Each skill is checked against the summary, and the sum then proves that at least one was
  // bought; five stored zeros would match a summary of zeros.
  float bonus = 0.f;
  for (int i = 0; i < 5; ++i) {
    const float stored = again->prefs().GetFloat("Skill" + std::to_string(i), 0.f);
    EXPECT_EQ(stored, summary.skills[i]) << i;
    bonus += stored;
  }
  EXPECT_GT(bonus, 0.f) << "the autopilot bought no skill in a whole campaign";
}

TEST(CampaignTest, ASecondRunResumesFromTheSavedLevel) {
  test_support::TempDir data;
  {
    auto runtime = StartGame(data);
    // The first option stops the campaign after that many completed levels, here two.
    const CampaignSummary first = Campaign(*runtime, {2, kFrameLimit}).Play(nullptr, nullptr);
    ASSERT_EQ(first.stop, CampaignStop::Levels);
    EXPECT_EQ(first.levelsCompleted, 2);
    // Stopped after the purchase and continue that follow the second level.
    EXPECT_EQ(first.savedLevel, 2);
    EXPECT_EQ(first.scene, "SC Level 3");
  }
  // A different seed on the same directory: the level to resume at must come from the saved
  // progress, not from a repeat of the first run.
  auto runtime = StartGame(data, 2);
  const CampaignSummary second = Campaign(*runtime, {1, kFrameLimit}).Play(nullptr, nullptr);
  ASSERT_FALSE(second.attempts.empty());
  EXPECT_EQ(second.attempts.front().scene, "SC Level 3");
  EXPECT_EQ(second.savedLevel, 3);
}

TEST(CampaignTest, AFailedLevelShowsTheFailPageAndRestartReplaysIt) {
  test_support::TempDir data;
  auto runtime = StartGame(data);
  // Driven step by step with Advance instead of Play, so that the test can change the soldier's
  // health in the middle of a level.
  Campaign campaign(*runtime, {1, kFrameLimit});
  // Into the first level; then the soldier is one hit from death.
  while (campaign.Advance() && runtime->scenes().GetActiveScene().Name() != "SC Level 1") {}
  ASSERT_TRUE(campaign.Advance());
  game::GameManager* manager = game::GameManager::instance.Get();
  ASSERT_NE(manager, nullptr);
  // With 1 health left the next hit should end the attempt, so the failure does not depend on how
  // well the autopilot plays.
  manager->player->SetHP(1.f);

  bool failPageShown = false;
  // An attempt is recorded only once it is over, so the page has to be looked for on every step
  // before that. The interface and its page are checked for null each time, as they are fetched
  // afresh.
  while (campaign.Advance() && campaign.Summary().attempts.empty()) {
    const game::UIGame* ui = game::UIGame::instance.Get();
    if (ui && ui->pageFail && ui->pageFail->State()) failPageShown = true;
  }
  ASSERT_EQ(campaign.Summary().attempts.size(), 1u);
  EXPECT_EQ(campaign.Summary().attempts[0].outcome, AttemptOutcome::Fail);
  // One death, with the bullet as its cause; setting the health by hand must not be recorded as a
  // death.
  EXPECT_EQ(campaign.Summary().attempts[0].play.deaths, (std::map<std::string, int>{{"Enemy Bullet", 1}}));
  EXPECT_TRUE(failPageShown);
  // The restart loaded the same level afresh, with the saved level unchanged.
  EXPECT_EQ(runtime->scenes().GetActiveScene().Name(), "SC Level 1");
  EXPECT_EQ(game::LevelSaveData::GetLevel(), 0);
  ASSERT_NE(game::GameManager::instance.Get(), manager);
  // The soldier has more than the 1 health set above, so that value did not carry over into the
  // replay.
  EXPECT_GT(game::GameManager::instance->player->HP(), 1.f);

  // The limit counts completed levels only, so the failed attempt does not use it up and the
  // campaign goes on to win the replay.
  while (campaign.Advance()) {}
  const CampaignSummary summary = campaign.Finish();
  ASSERT_EQ(summary.attempts.size(), 2u);
  EXPECT_EQ(summary.attempts[1].scene, "SC Level 1");
  EXPECT_EQ(summary.attempts[1].outcome, AttemptOutcome::Complete);
  EXPECT_EQ(AnalyticsLines(data),
            (std::vector<std::string>{"start SC Start", "fail SC Level 1", "complete SC Level 1", "start SC Level 1"}));
}

// The telemetry watches from outside the game; what the game itself holds must agree with it.
TEST(CampaignTest, TheTelemetryAgreesWithWhatTheGameHolds) {
  test_support::TempDir data;
  {
    auto runtime = StartGame(data);
    // This runtime only stores the starting level and is then destroyed; the next one reads it
    // from the directory.
    runtime->prefs().SetInt("Level", 2);  // the third level, which has buildings
  }
  auto runtime = StartGame(data);
  Campaign campaign(*runtime, {1, kFrameLimit});
  while (campaign.Advance() && runtime->scenes().GetActiveScene().Name() != "SC Level 3") {}
  const game::GameManager* manager = game::GameManager::instance.Get();
  ASSERT_NE(manager, nullptr);
  // These totals are taken as the level opens, before the autopilot plays on, because kills and
  // blasts would lower them.
  int enemyHealth = 0, fragments = 0;
  for (const game::Enemy* enemy : manager->AllEnemys()) enemyHealth += enemy->HP();
  for (const engine::GameObject* root : runtime->scenes().GetActiveScene().GetRootGameObjects())
    fragments += static_cast<int>(root->GetComponentsInChildren<game::BuildingFrag>(true).size());
  const int tagsAtStart = manager->DogTagAmount();
  const float maxHealth = manager->player->CurrentMaxHP();
  int tagsPeak = tagsAtStart;  // the amount only rises until a purchase
  // The manager is fetched again on each step and may be null. The peak is kept because buying
  // lowers the amount: starting at 0, rising to 30 and spending 20 still gives 30 credited.
  while (campaign.Advance() && campaign.Summary().attempts.empty())
    if (const game::GameManager* m = game::GameManager::instance.Get()) tagsPeak = std::max(tagsPeak, m->DogTagAmount());
  ASSERT_FALSE(campaign.Summary().attempts.empty());
  const LevelAttempt& a = campaign.Summary().attempts.front();
  const PlayTelemetry& play = a.play;
  SCOPED_TRACE(Campaign::FormatAttempt(a));

  ASSERT_GT(fragments, 0);
  EXPECT_EQ(play.fragmentsPlaced, fragments);
  EXPECT_LE(play.fragmentsBroken, play.fragmentsPlaced);
  EXPECT_EQ(play.dogTagsCredited, tagsPeak - tagsAtStart);
  EXPECT_LE(play.bombsBurst, play.bombsThrown);
  EXPECT_GT(play.bombsBurst, 0);
  // Damage taken must explain the whole loss: with 100 maximum health and 40 left, it has to be
  // 60.
  EXPECT_FLOAT_EQ(play.damageTaken, maxHealth - a.health);
  if (a.outcome == AttemptOutcome::Complete) {
    // Exact equality means that damage beyond an enemy's remaining health must not be counted: a
    // hit of 5 on an enemy with 3 left adds 3.
    EXPECT_EQ(play.damageDealt, static_cast<float>(enemyHealth));
    EXPECT_TRUE(play.deaths.empty());
    EXPECT_GT(play.dogTagsDropped, 0);
  } else {
    ASSERT_EQ(play.deaths.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this is a "begins
    // with" test and accepts names with a suffix.
    EXPECT_EQ(play.deaths.begin()->first.rfind("Enemy Bullet", 0), 0u) << "killed by something other than a shot";
    // Strictly less, because a lost level leaves some enemy health standing.
    EXPECT_LT(play.damageDealt, static_cast<float>(enemyHealth));
  }
}

// A portal placed over the soldier's spawn point ends the level in its first frame: the game calls
// it complete, and so does the record, with nobody killed.
TEST(CampaignTest, ALevelTheGameCompletesAtOnceIsRecordedComplete) {
  test_support::TempDir content, data;
  // The scene is edited below, so the whole content is copied to a temporary directory and the
  // shipped files stay as they are.
  std::filesystem::copy(GRENADIER_CONTENT_DIR, content.path(), std::filesystem::copy_options::recursive);
  auto scene = nlohmann::json::parse(std::ifstream(content.File("scenes/SC Level 1.json")));
  nlohmann::json spawn;
  // The soldier is looked for among the scene's top-level objects and the portal among their
  // direct children. Objects without an id read as an empty string and are passed over.
  for (const auto& object : scene["objects"])
    if (object.value("id", "") == "soldier") spawn = object["position"];
  bool moved = false;
  for (auto& object : scene["objects"]) {
    if (!object.contains("children")) continue;
    for (auto& child : object["children"])
      if (child.value("id", "") == "portal") {
        child["position"] = spawn;
        moved = true;
      }
  }
  // Without both objects the scene would be played unchanged, and the checks below would fail for
  // a misleading reason.
  ASSERT_TRUE(spawn.is_array() && moved) << "no soldier or no portal in the first level";
  content.Write("scenes/SC Level 1.json", scene.dump());

  engine::RuntimeOptions options;
  options.contentDir = content.str();
  options.dataDir = data.str();
  engine::Runtime runtime(options);
  const CampaignSummary summary = Campaign(runtime, {1, kFrameLimit}).Play(nullptr, nullptr);
  ASSERT_FALSE(summary.attempts.empty()) << Campaign::FormatSummary(summary);
  const LevelAttempt& a = summary.attempts.front();
  EXPECT_EQ(a.outcome, AttemptOutcome::Complete) << Campaign::FormatAttempt(a);
  EXPECT_LT(a.seconds, 0.5) << Campaign::FormatAttempt(a);
  EXPECT_EQ(a.enemies, 3) << Campaign::FormatAttempt(a);
  // Three enemies are present and none was killed, so completion here cannot have come from
  // clearing the level.
  EXPECT_EQ(a.killed, 0) << Campaign::FormatAttempt(a);
  EXPECT_EQ(summary.levelsCompleted, 1);
}

// The fifteenth level needs upgrades: met with none, the soldier falls at least once before it wins,
// and the restarts still get through.
TEST(CampaignTest, ALateLevelWithoutUpgradesCostsAttemptsButIsWon) {
  test_support::TempDir data;
  {
    auto runtime = StartGame(data);
    // Only the level is stored, counted from 0, so 14 is "SC Level 15". No skill values are
    // written, which is what leaves the soldier without upgrades.
    runtime->prefs().SetInt("Level", 14);
  }
  auto runtime = StartGame(data);
  const CampaignSummary summary = Campaign(*runtime, {1, kFrameLimit}).Play(nullptr, nullptr);
  ASSERT_EQ(summary.stop, CampaignStop::Levels) << Campaign::FormatSummary(summary);
  // At least two attempts means at least one failure before the win.
  ASSERT_GE(summary.attempts.size(), 2u) << Campaign::FormatSummary(summary);
  // Covers every attempt except the last, which is checked separately as the one that wins.
  for (size_t i = 0; i + 1 < summary.attempts.size(); ++i) {
    EXPECT_EQ(summary.attempts[i].scene, "SC Level 15");
    EXPECT_EQ(summary.attempts[i].outcome, AttemptOutcome::Fail);
  }
  EXPECT_EQ(summary.attempts.back().scene, "SC Level 15");
  EXPECT_EQ(summary.attempts.back().outcome, AttemptOutcome::Complete);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace app
