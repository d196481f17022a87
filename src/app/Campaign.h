#pragma once

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/PlayTelemetry.h"
#include "app/PlayWatch.h"
#include "core/SkillData.h"

namespace engine {
class Runtime;
}

namespace game {
class GameManager;
}

namespace app {

using SkillLevels = std::array<float, game::SkillData::kTypeCount>;  // by SkillData::Type

// How a level attempt ended, as the game decided it.
enum class AttemptOutcome { Unfinished, Complete, Fail };
// Why a campaign run stopped; None while it runs.
enum class CampaignStop { None, Levels, Campaign, MaxFrames, NoStartScene };

// "unfinished", "complete", "fail": the names the text lines and JSON use.
const char* OutcomeName(AttemptOutcome outcome);
// "levels", "campaign", "max-frames", "no-start-scene" ("" for None).
const char* StopName(CampaignStop stop);

// One try at one level, from its scene's load to the next scene's.
struct LevelAttempt {
  std::string scene;
  AttemptOutcome outcome = AttemptOutcome::Unfinished;
  double seconds = 0.0;                // simulated, from the load to the level's end
  float health = 0.f;                  // the soldier's, when the level ended
  int enemies = 0;                     // placed in the level
  int killed = 0;
  std::string skillBought;             // empty when none
  PlayTelemetry play;                  // bombs, fragments, dog tags, damage, ...
};

struct CampaignSummary {
  std::vector<LevelAttempt> attempts;
  int levelsCompleted = 0;
  long long frames = 0;
  double seconds = 0.0;
  CampaignStop stop = CampaignStop::None;
  std::string scene; // active at the end
  int savedLevel = 0;
  int dogTags = 0;
  SkillLevels skills{};
  PlayTelemetry play;  // every attempt's, summed
};

struct CampaignOptions {
  std::optional<int> levels;  // none: until the campaign is back at the start scene
  long long maxFrames = 0;    // 0: no limit
};

// Runs the game from the start scene under the autopilot and keeps the record of every level
// attempt. Stops after the purchase and continue that follow the last level asked for, when the
// campaign is back at the start scene, or at the frame limit.
class Campaign {
 public:
  Campaign(engine::Runtime& runtime, CampaignOptions options);

  // Plays to a stop. Each closed attempt is written to lines (when given) as it closes; progress
  // lines go to progress (when given), at most one a wall-clock second.
  CampaignSummary Play(std::ostream* lines, std::ostream* progress);
  // One frame under the autopilot (the first one loads the start scene); false once the run has
  // stopped. Finish closes the open attempt and fills in where the run ended.
  bool Advance();
  CampaignSummary Finish();
  const CampaignSummary& Summary() const { return summary_; }
  const Autopilot& Pilot() const { return autopilot_; }

  static std::string FormatAttempt(const LevelAttempt& attempt);
  static std::string FormatSummary(const CampaignSummary& summary);
  static std::string FormatJson(const CampaignSummary& summary);

 private:
  void Observe();
  void ReadAnalytics(game::GameManager* manager);
  // Health and enemies killed as they stand now; never below zero.
  void TakeStock(LevelAttempt& attempt, const game::GameManager* manager) const;
  void OpenAttempt(const std::string& scene);
  void CloseAttempt();
  bool IsLevel(const std::string& scene) const;

  engine::Runtime& runtime_;
  CampaignOptions options_;
  Autopilot autopilot_;
  CampaignSummary summary_;
  std::vector<std::string> levels_;
  std::string scene_;
  // Counts scene loads; a restart loads a scene of the same name, so names alone cannot tell.
  std::shared_ptr<long long> loads_ = std::make_shared<long long>(0);
  long long loadsSeen_ = 0;
  std::optional<LevelAttempt> open_;
  PlayWatch watch_;
  double openedAt_ = 0.0;
  size_t analyticsSeen_ = 0;
  SkillLevels skillsAtEnd_{};
  std::ostream* lines_ = nullptr;
};

}  // namespace app
