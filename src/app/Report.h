#pragma once

// `grenadier sim --report FILE.html`: many seeded campaigns in parallel processes, then the balance
// report as a page and as CSV beside it (FILE.csv).

#include <optional>
#include <ostream>
#include <string>

namespace app {

struct ReportOptions {
  std::string file;     // the page; the CSV goes beside it with the extension .csv
  std::string program;  // the grenadier executable the campaigns run in
  std::string content;
  std::string culture = "en-US";
  int campaigns = 100;
  int jobs = 0;  // 0: one per core
  std::optional<int> levels;
  long long maxFrames = 0;
};

// Returns 1 for content that fails its check (before any campaign starts), when the page or the CSV
// cannot be written, or when a campaign gave no result (the page is written all the same, naming it).
int RunReport(const ReportOptions& options, std::ostream& err);

}  // namespace app
