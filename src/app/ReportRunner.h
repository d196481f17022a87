#pragma once

// Plays seeded campaigns in parallel child processes: each is `grenadier sim --seed i --json` with
// its own fresh data directory, its output captured in a file beside it, so a campaign's figures are
// exactly what that command prints and a crash or hang of one child costs only that campaign. At
// most `jobs` children run at once; the next starts as soon as one ends.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/ReportFigures.h"

namespace app {

struct ReportRunOptions {
  std::string program;  // the grenadier executable the children run
  std::string content;
  std::string culture = "en-US";
  int campaigns = 1;  // seeds 1..campaigns
  int jobs = 1;
  std::optional<int> levels;  // passed on as --levels
  long long maxFrames = 0;    // passed on as --max-frames when positive
};

class ReportRunner {
 public:
  explicit ReportRunner(ReportRunOptions options) : options_(std::move(options)) {}

  // One outcome per seed, in seed order. Progress lines go to progress, at most one a second and a
  // last one when all are done.
  std::vector<CampaignOutcome> Run(std::ostream& progress);

 private:
  std::vector<std::string> Arguments(unsigned seed, const std::string& dataDir) const;

  ReportRunOptions options_;
};

}  // namespace app
