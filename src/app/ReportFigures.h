#pragma once

// The balance figures of many campaigns, computed from what each campaign printed (`sim --json`)
// and the level list with its skill prices. Figures that only the play telemetry can give (damage,
// fragments, bursts, deaths' causes) are read when the attempts carry them and are otherwise marked
// absent, so the page shows every figure the run's output has, and only those.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

// The spread of one measure: the values as measured, and their order statistics.
struct Distribution {
  std::vector<double> values;

  void Add(double v) { values.push_back(v); }
  bool Empty() const { return values.empty(); }
  size_t Count() const { return values.size(); }
  double Mean() const;
  // The q-quantile (0..1) by linear interpolation between order statistics; 0 when empty.
  double Quantile(double q) const;
};

// What the upgrade page offers after each level: price[level][skill] in dog tags.
struct PriceTable {
  std::vector<std::string> levels;  // scene names, in the campaign's order
  std::vector<std::string> skills;  // skill names, in the game's order
  std::vector<std::vector<int>> price;

  int LevelIndex(const std::string& scene) const;  // -1 when the scene is no level
  int Price(int level, const std::string& skill) const;  // -1 when unknown
};

// Everything measured at one level over all campaigns that reached it.
struct LevelFigures {
  std::string scene;
  int reached = 0;           // campaigns with at least one attempt here
  int firstAttemptWins = 0;  // of those, cleared at the first attempt
  int notCleared = 0;        // reached but never cleared
  std::map<int, int> attemptsToClear;  // attempts it took -> campaigns
  Distribution secondsToClear;         // of the clearing attempt
  Distribution healthLeft;             // at the clearing attempt's end
  Distribution throwsPerKill;          // per campaign, over all its attempts here
  Distribution dogTagsEarned;          // per campaign, over all its attempts here
  Distribution damageTaken;            // per attempt (telemetry)
  Distribution fragmentsBroken;        // per attempt (telemetry)
  Distribution burstDistance;          // per attempt: median distance of a burst to the nearest enemy (telemetry)
  std::map<std::string, int> deathCauses;  // failed attempts by cause; "unknown" when the cause is not given
  // The economy at the upgrade page after this level.
  Distribution tagsHeld;                   // dog tags held as the page opens
  Distribution affordable;                 // skills whose price was at most that
  std::map<std::string, int> bought;       // skill bought, or "none"
};

struct CampaignOutcome {
  unsigned seed = 0;
  int exitCode = 0;
  std::optional<nlohmann::json> document;  // the campaign's `sim --json`, when it printed one
  std::string error;                       // why it has none, or what went wrong
};

struct ReportFigures {
  std::vector<LevelFigures> levels;
  std::vector<std::string> skills;
  std::vector<std::vector<int>> prices;  // as PriceTable::price
  int campaigns = 0;                     // asked for
  int measured = 0;                      // that gave a document
  std::vector<std::string> failures;     // one line per campaign without a document
  std::map<std::string, int> stops;      // how the measured campaigns stopped
  std::vector<std::string> mismatches;   // campaigns whose final dog tags differ from the reckoning

  // Computes the figures; an attempt or field of an unexpected kind is skipped, never fatal.
  static ReportFigures From(const std::vector<CampaignOutcome>& campaigns, const PriceTable& prices);
};

}  // namespace app
