/*
 * Drives the game frame by frame under the autopilot and turns what happens into attempt records
 * and a summary. Play repeats Advance until a stop reason is set; Advance queues touches, steps
 * the runtime and lets Observe look at the result. A counted scene load closes the open attempt
 * and may open the next, while analytics events decide how an attempt ended. Finish comes after
 * the last Advance: it closes what is still open and reads the final saves.
 */
#include "app/Campaign.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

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

SkillLevels SavedSkills() {
  SkillLevels skills{};
  for (int i = 0; i < game::SkillData::kTypeCount; ++i)
    skills[i] = game::SkillSaveData::Get(static_cast<game::SkillData::Type>(i));
  return skills;
}

// The name is the codec's saved form of the enum value, which has to be a JSON string for get to
// succeed.
std::string SkillName(int type) {
  return engine::Codec<game::SkillData::Type>::Save(static_cast<game::SkillData::Type>(type)).get<std::string>();
}

}  // namespace

const char* OutcomeName(AttemptOutcome outcome) {
  switch (outcome) {
    case AttemptOutcome::Complete: return "complete";
    case AttemptOutcome::Fail: return "fail";
    case AttemptOutcome::Unfinished: break;
  }
  return "unfinished";
}

const char* StopName(CampaignStop stop) {
  switch (stop) {
    case CampaignStop::Levels: return "levels";
    case CampaignStop::Campaign: return "campaign";
    case CampaignStop::MaxFrames: return "max-frames";
    case CampaignStop::NoStartScene: return "no-start-scene";
    case CampaignStop::None: break;
  }
  return "";
}

Campaign::Campaign(engine::Runtime& runtime, CampaignOptions options)
    : runtime_(runtime), options_(options), autopilot_(runtime), watch_(runtime) {
  for (const game::LevelData& level : game::DataManager::GlobalData().levelDatas) levels_.push_back(level.sceneName);
  // The listener holds its own share of the counter and not this, so a load after the campaign is
  // destroyed still counts into live memory.
  runtime_.scenes().AddSceneLoadedListener([loads = loads_](engine::Scene&) { ++*loads; });
}

bool Campaign::IsLevel(const std::string& scene) const {
  return std::find(levels_.begin(), levels_.end(), scene) != levels_.end();
}

bool Campaign::Advance() {
  if (summary_.stop != CampaignStop::None) return false;
  if (summary_.frames == 0) runtime_.scenes().LoadScene(0);
  // Checked before the step, so a limit of 100 runs exactly 100 frames and the next call stops.
  if (options_.maxFrames > 0 && summary_.frames >= options_.maxFrames) {
    summary_.stop = CampaignStop::MaxFrames;
    return false;
  }
  // Touches have to be queued before the step that is to consume them.
  autopilot_.BeforeFrame();
  runtime_.Step();
  ++summary_.frames;
  // The load asked for above has taken effect by the end of the first frame; any other active
  // scene means there is no start scene to play from.
  if (summary_.frames == 1 && runtime_.scenes().GetActiveScene().BuildIndex() != 0) {
    summary_.stop = CampaignStop::NoStartScene;
    return false;
  }
  Observe();
  return summary_.stop == CampaignStop::None;
}

CampaignSummary Campaign::Play(std::ostream* lines, std::ostream* progress) {
  using Clock = std::chrono::steady_clock;
  lines_ = lines;
  const auto wallStart = Clock::now();
  auto lastProgress = wallStart;
  while (Advance()) {
    // The clock is read only on every 256th frame, which keeps the check cheap in a fast run.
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
  // Closing first adds the last attempt's telemetry to the summary before it is returned. A second
  // call finds nothing open and adds no duplicate.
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
    // scene_ still names the scene being left here, so this has to be read before the next line
    // overwrites it.
    const bool fromLevel = IsLevel(scene_);
    scene_ = scene;
    // Tested only when a scene loads, so with levels at 2 the second completion lets the run go on
    // through the upgrade page until the next load. Without a level count, a return to the start
    // scene ends the run only if it comes from a level and at least one was completed.
    if (options_.levels ? summary_.levelsCompleted >= *options_.levels
                        : fromLevel && runtime_.scenes().BuildIndexOf(scene) == 0 && summary_.levelsCompleted > 0) {
      summary_.stop = options_.levels ? CampaignStop::Levels : CampaignStop::Campaign;
      return;
    }
    if (IsLevel(scene)) OpenAttempt(scene);
  } else if (open_) {
    watch_.Observe();
  }
  // Events of this frame belong to the scene now active: a load applies before anything runs, so
  // even a level that ends in its first frame is read here.
  ReadAnalytics(manager);
  // Refreshed each frame while the level is undecided; after that the figures stay as they were at
  // its end.
  if (open_ && open_->outcome == AttemptOutcome::Unfinished) TakeStock(*open_, manager);
}

void Campaign::ReadAnalytics(game::GameManager* manager) {
  const auto& events = runtime_.analytics().Events();
  // The index moves past skipped events too, so each event is looked at once over the whole run.
  for (; analyticsSeen_ < events.size(); ++analyticsSeen_) {
    const engine::AnalyticsEvent& event = events[analyticsSeen_];
    // The first Complete or Fail for the open scene decides the attempt; later ones are ignored
    // and cannot count a level twice.
    if (!open_ || event.progression != open_->scene || open_->outcome != AttemptOutcome::Unfinished) continue;
    if (event.status != engine::ProgressionStatus::Complete && event.status != engine::ProgressionStatus::Fail) continue;
    LevelAttempt& attempt = *open_;
    TakeStock(attempt, manager);
    attempt.outcome = event.status == engine::ProgressionStatus::Complete ? AttemptOutcome::Complete : AttemptOutcome::Fail;
    // The baseline for the purchase: CloseAttempt compares the saves with these levels once the
    // upgrade page has been left.
    skillsAtEnd_ = SavedSkills();
    if (event.status == engine::ProgressionStatus::Complete) ++summary_.levelsCompleted;
  }
}

void Campaign::TakeStock(LevelAttempt& attempt, const game::GameManager* manager) const {
  attempt.seconds = runtime_.time().time - openedAt_;
  // Without a manager the last known health and counts stand, and only the time moves on.
  if (!manager) return;
  if (const game::Player* soldier = manager->player.Get()) attempt.health = soldier->HP();
  const int living = manager->LivingEnemyCount();
  // The total is the most enemies seen alive at once, so killed cannot go negative: a peak of 8
  // with 3 still living gives 5 killed.
  attempt.enemies = std::max(attempt.enemies, living);
  attempt.killed = attempt.enemies - living;
}

void Campaign::OpenAttempt(const std::string& scene) {
  open_.emplace();
  open_->scene = scene;
  openedAt_ = runtime_.time().time;
  watch_.Begin();
}

// Requires an open attempt, since open_ is dereferenced unchecked.
void Campaign::CloseAttempt() {
  LevelAttempt attempt = std::move(*open_);
  open_.reset();
  attempt.play = watch_.Telemetry();
  summary_.play.Add(attempt.play);
  // An unfinished attempt never set skillsAtEnd_, which may still hold an earlier attempt's
  // levels, so no purchase is worked out for it.
  if (attempt.outcome != AttemptOutcome::Unfinished) {
    const SkillLevels now = SavedSkills();
    for (int i = 0; i < game::SkillData::kTypeCount; ++i)
      if (now[i] > skillsAtEnd_[i]) attempt.skillBought = SkillName(i);
  }
  if (lines_) *lines_ << FormatAttempt(attempt) << "\n";
  summary_.attempts.push_back(std::move(attempt));
}

std::string Campaign::FormatAttempt(const LevelAttempt& a) {
  return fmt::format("{}: {} after {:.2f} s, health {:.1f}, enemies killed {} of {}, skill {}; {}", a.scene, OutcomeName(a.outcome),
                     a.seconds, a.health, a.killed, a.enemies, a.skillBought.empty() ? "none" : a.skillBought,
                     a.play.Format());
}

std::string Campaign::FormatSummary(const CampaignSummary& s) {
  std::string skills;
  for (int i = 0; i < game::SkillData::kTypeCount; ++i)
    skills += fmt::format("{}{} {:.2f}", i ? ", " : "", SkillName(i), s.skills[i]);
  return fmt::format(
      "campaign: {} level{} completed in {} attempt{}, {} frames, {:.2f} simulated seconds, stopped by {}; "
      "now at {} with saved level {}, {} dog tag{}, skills {}; {}",
      s.levelsCompleted, s.levelsCompleted == 1 ? "" : "s", s.attempts.size(), s.attempts.size() == 1 ? "" : "s",
      s.frames, s.seconds, StopName(s.stop), s.scene, s.savedLevel, s.dogTags, s.dogTags == 1 ? "" : "s", skills,
      s.play.Format());
}

std::string Campaign::FormatJson(const CampaignSummary& s) {
  nlohmann::ordered_json attempts = nlohmann::ordered_json::array();
  // Rounding happens on the scaled value: 12.3456 seconds becomes 1235 hundredths and is written
  // as 12.35. An attempt without a purchase gets a JSON null for skillBought, not an empty string.
  for (const LevelAttempt& a : s.attempts)
    attempts.push_back({{"scene", a.scene},
                        {"outcome", OutcomeName(a.outcome)},
                        {"seconds", std::round(a.seconds * 100.0) / 100.0},
                        {"health", std::round(a.health * 10.0) / 10.0},
                        {"enemies", a.enemies},
                        {"killed", a.killed},
                        {"skillBought", a.skillBought.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(a.skillBought)},
                        {"play", a.play.ToJson()}});
  nlohmann::ordered_json skills = nlohmann::ordered_json::object();
  for (int i = 0; i < game::SkillData::kTypeCount; ++i) skills[SkillName(i)] = std::round(s.skills[i] * 1000.0) / 1000.0;
  // The ordered JSON type keeps the keys in the order they are listed here.
  nlohmann::ordered_json doc{{"levelsCompleted", s.levelsCompleted},
                             {"attempts", attempts},
                             {"frames", s.frames},
                             {"seconds", std::round(s.seconds * 100.0) / 100.0},
                             {"stop", StopName(s.stop)},
                             {"scene", s.scene},
                             {"savedLevel", s.savedLevel},
                             {"dogTags", s.dogTags},
                             {"skills", skills},
                             {"play", s.play.ToJson()}};
  return doc.dump();
}

}  // namespace app
