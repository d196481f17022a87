#include "app/Campaign.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "combat/Bomb.h"
#include "combat/Enemy.h"
#include "core/DataManager.h"
#include "core/DogTagSaveData.h"
#include "core/GameManager.h"
#include "core/LevelSaveData.h"
#include "core/SkillSaveData.h"
#include "platform/object/Codecs.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/services/Analytics.h"
#include "player/Player.h"

namespace app {

namespace {

std::array<float, 5> SavedSkills() {
  std::array<float, 5> skills{};
  for (int i = 0; i < game::SkillData::kTypeCount; ++i)
    skills[i] = game::SkillSaveData::Get(static_cast<game::SkillData::Type>(i));
  return skills;
}

std::string SkillName(int type) {
  return engine::Codec<game::SkillData::Type>::Save(static_cast<game::SkillData::Type>(type)).get<std::string>();
}

}  // namespace

Campaign::Campaign(engine::Runtime& runtime, CampaignOptions options)
    : runtime_(runtime), options_(options), autopilot_(runtime) {
  for (const game::LevelData& level : game::DataManager::GlobalData().levelDatas) levels_.push_back(level.sceneName);
  runtime_.scenes().AddSceneLoadedListener([loads = loads_](engine::Scene&) { ++*loads; });
}

bool Campaign::IsLevel(const std::string& scene) const {
  return std::find(levels_.begin(), levels_.end(), scene) != levels_.end();
}

bool Campaign::Advance() {
  if (!summary_.stop.empty()) return false;
  if (summary_.frames == 0) runtime_.scenes().LoadScene(0);
  if (options_.maxFrames > 0 && summary_.frames >= options_.maxFrames) {
    summary_.stop = "max-frames";
    return false;
  }
  autopilot_.BeforeFrame();
  runtime_.Step();
  ++summary_.frames;
  if (summary_.frames == 1 && runtime_.scenes().GetActiveScene().BuildIndex() != 0) {
    summary_.stop = "no-start-scene";
    return false;
  }
  Observe();
  return summary_.stop.empty();
}

CampaignSummary Campaign::Play(std::ostream* lines, std::ostream* progress) {
  using Clock = std::chrono::steady_clock;
  lines_ = lines;
  const auto wallStart = Clock::now();
  auto lastProgress = wallStart;
  while (Advance()) {
    if (progress && (summary_.frames & 255) == 0 && Clock::now() - lastProgress >= std::chrono::seconds(1)) {
      lastProgress = Clock::now();
      const double wall = std::chrono::duration<double>(lastProgress - wallStart).count();
      *progress << fmt::format("sim: frame {}, {}, {} level{} completed, {:.0f} simulated seconds in {:.1f} s\n",
                               summary_.frames, scene_, summary_.levelsCompleted,
                               summary_.levelsCompleted == 1 ? "" : "s", runtime_.time().time, wall);
      progress->flush();
    }
  }
  return Finish();
}

CampaignSummary Campaign::Finish() {
  if (open_) CloseAttempt();
  summary_.seconds = runtime_.time().time;
  summary_.scene = runtime_.scenes().GetActiveScene().Name();
  summary_.savedLevel = game::LevelSaveData::GetLevel();
  summary_.dogTags = game::DogTagSaveData::Get();
  summary_.skills = SavedSkills();
  return summary_;
}

void Campaign::Observe() {
  const std::string& scene = runtime_.scenes().GetActiveScene().Name();
  game::GameManager* manager = game::GameManager::instance.Get();
  if (*loads_ != loadsSeen_) {  // a load took effect with this frame
    loadsSeen_ = *loads_;
    if (open_) CloseAttempt();
    const bool fromLevel = IsLevel(scene_);
    scene_ = scene;
    if (options_.levels ? summary_.levelsCompleted >= *options_.levels
                        : fromLevel && runtime_.scenes().BuildIndexOf(scene) == 0 && summary_.levelsCompleted > 0) {
      summary_.stop = options_.levels ? "levels" : "campaign";
      return;
    }
    if (IsLevel(scene)) OpenAttempt(scene);
  }
  if (!open_ || !manager) return;

  LevelAttempt& attempt = *open_;
  const bool ended = attempt.outcome != "unfinished";
  if (!ended) attempt.enemies = std::max(attempt.enemies, static_cast<int>(manager->AllEnemys().size()));
  // A thrown bomb is a new object at the scene root; instance ids only grow, so a watermark counts
  // each once.
  int newest = bombWatermark_;
  for (const engine::GameObject* root : runtime_.scenes().GetActiveScene().GetRootGameObjects())
    if (root->GetInstanceID() > bombWatermark_)
      if (const game::Bomb* bomb = root->GetComponent<game::Bomb>(); bomb && bomb->IsThrown()) {
        ++attempt.throws;
        newest = std::max(newest, root->GetInstanceID());
      }
  bombWatermark_ = newest;
  const int amount = manager->DogTagAmount();
  if (lastDogTags_ >= 0 && amount > lastDogTags_) attempt.dogTags += amount - lastDogTags_;
  lastDogTags_ = amount;

  const auto& events = runtime_.analytics().Events();
  for (; analyticsSeen_ < events.size(); ++analyticsSeen_) {
    const engine::AnalyticsEvent& event = events[analyticsSeen_];
    if (event.progression != attempt.scene || attempt.outcome != "unfinished") continue;
    if (event.status != engine::ProgressionStatus::Complete && event.status != engine::ProgressionStatus::Fail) continue;
    attempt.outcome = engine::Analytics::StatusName(event.status);
    attempt.seconds = runtime_.time().time - openedAt_;
    attempt.health = manager->player ? manager->player->HP() : 0.f;
    attempt.killed = attempt.enemies - static_cast<int>(manager->AllEnemys().size());
    skillsAtEnd_ = SavedSkills();
    if (event.status == engine::ProgressionStatus::Complete) ++summary_.levelsCompleted;
  }
}

void Campaign::OpenAttempt(const std::string& scene) {
  open_.emplace();
  open_->scene = scene;
  openedAt_ = runtime_.time().time;
  analyticsSeen_ = runtime_.analytics().Events().size();
  const game::GameManager* manager = game::GameManager::instance.Get();
  lastDogTags_ = manager ? manager->DogTagAmount() : -1;
}

void Campaign::CloseAttempt() {
  LevelAttempt attempt = std::move(*open_);
  open_.reset();
  if (attempt.outcome == "unfinished") {
    attempt.seconds = runtime_.time().time - openedAt_;
    const game::GameManager* manager = game::GameManager::instance.Get();
    if (manager && manager->player) attempt.health = manager->player->HP();
    if (manager) attempt.killed = attempt.enemies - static_cast<int>(manager->AllEnemys().size());
  } else {
    const std::array<float, 5> now = SavedSkills();
    for (int i = 0; i < game::SkillData::kTypeCount; ++i)
      if (now[i] > skillsAtEnd_[i]) attempt.skillBought = SkillName(i);
  }
  if (lines_) *lines_ << FormatAttempt(attempt) << "\n";
  summary_.attempts.push_back(std::move(attempt));
}

std::string Campaign::FormatAttempt(const LevelAttempt& a) {
  return fmt::format("{}: {} after {:.2f} s, health {:.1f}, enemies killed {} of {}, throws {}, dog tags {}, skill {}",
                     a.scene, a.outcome, a.seconds, a.health, a.killed, a.enemies, a.throws, a.dogTags,
                     a.skillBought.empty() ? "none" : a.skillBought);
}

std::string Campaign::FormatSummary(const CampaignSummary& s) {
  std::string skills;
  for (int i = 0; i < game::SkillData::kTypeCount; ++i)
    skills += fmt::format("{}{} {:.2f}", i ? ", " : "", SkillName(i), s.skills[i]);
  return fmt::format(
      "campaign: {} level{} completed in {} attempt{}, {} frames, {:.2f} simulated seconds, stopped by {}; "
      "now at {} with saved level {}, {} dog tags, skills {}",
      s.levelsCompleted, s.levelsCompleted == 1 ? "" : "s", s.attempts.size(), s.attempts.size() == 1 ? "" : "s",
      s.frames, s.seconds, s.stop, s.scene, s.savedLevel, s.dogTags, skills);
}

std::string Campaign::FormatJson(const CampaignSummary& s) {
  nlohmann::ordered_json attempts = nlohmann::ordered_json::array();
  for (const LevelAttempt& a : s.attempts)
    attempts.push_back({{"scene", a.scene},
                        {"outcome", a.outcome},
                        {"seconds", std::round(a.seconds * 100.0) / 100.0},
                        {"health", std::round(a.health * 10.0) / 10.0},
                        {"enemies", a.enemies},
                        {"killed", a.killed},
                        {"throws", a.throws},
                        {"dogTags", a.dogTags},
                        {"skillBought", a.skillBought.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(a.skillBought)}});
  nlohmann::ordered_json skills = nlohmann::ordered_json::object();
  for (int i = 0; i < game::SkillData::kTypeCount; ++i) skills[SkillName(i)] = s.skills[i];
  nlohmann::ordered_json doc{{"levelsCompleted", s.levelsCompleted},
                             {"attempts", attempts},
                             {"frames", s.frames},
                             {"seconds", std::round(s.seconds * 100.0) / 100.0},
                             {"stop", s.stop},
                             {"scene", s.scene},
                             {"savedLevel", s.savedLevel},
                             {"dogTags", s.dogTags},
                             {"skills", skills}};
  return doc.dump();
}

}  // namespace app
