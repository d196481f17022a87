/*
 * Produces the balance report from start to finish: it checks the content, reads the prices, runs
 * the campaigns and writes the page and the CSV. Data flows one way: outcomes and prices become
 * figures, figures become charts, the page is made from both and the CSV from the charts alone.
 * Bad content or a failed write ends the run at once, while failed campaigns are only reported at
 * the end, after both files are written.
 */
#include "app/Report.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "app/CacheDirectory.h"
#include "app/ContentCheck.h"
#include "app/ReportCharts.h"
#include "app/ReportFigures.h"
#include "app/ReportPage.h"
#include "app/ReportRunner.h"
#include "core/DataManager.h"
#include "platform/object/Codecs.h"
#include "platform/runtime/Runtime.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// The level list and the upgrade page's prices, as the game reads them.
PriceTable ReadPrices(const std::string& content) {
  engine::RuntimeOptions options;
  options.contentDir = content;
  engine::Runtime runtime(options);
  const game::GlobalData& global = game::DataManager::GlobalData();
  PriceTable table;
  // The names are copied, so the table stays valid after the runtime ends with this function.
  for (const game::LevelData& level : global.levelDatas) table.levels.push_back(level.sceneName);
  for (int type = 0; type < game::SkillData::kTypeCount; ++type)
    table.skills.push_back(
        engine::Codec<game::SkillData::Type>::Save(static_cast<game::SkillData::Type>(type)).get<std::string>());
  // Rows are levels and columns are skills, in the order of skillDatas. A skill with three priced
  // levels has its coins in rows 0 to 2 and -1, for no price, from row 3 on.
  for (size_t level = 0; level < table.levels.size(); ++level) {
    std::vector<int>& row = table.price.emplace_back();
    for (const game::SkillData& skill : global.skillDatas)
      row.push_back(level < skill.skillLevelDatas.size() ? skill.skillLevelDatas[level].coin : -1);
  }
  return table;
}

bool WriteFile(const fs::path& file, const std::string& text, std::ostream& err) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the test because buffered text may fail to reach the disk only at this flush;
  // the stream then reports it.
  out.close();
  if (out) return true;
  err << "error: cannot write " << file.string() << "\n";
  return false;
}

}  // namespace

int RunReport(const ReportOptions& options, std::ostream& err) {
  UseNavMeshCache();  // the check below builds every scene's mesh: the campaigns then find them
  std::ostringstream quiet;
  // The check's ordinary output is collected and dropped; its errors still reach the caller's
  // stream.
  if (CheckContent(options.content, quiet, err) != 0) {
    err << "error: the content has errors; no campaign started\n";
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const PriceTable prices = ReadPrices(options.content);
  ReportRunOptions run;
  run.program = options.program;
  // Made absolute so that the path means the same whatever directory it is used from.
  run.content = fs::absolute(options.content).string();
  run.culture = options.culture;
  run.campaigns = options.campaigns;
  // hardware_concurrency may return 0 when the count is unknown, so at least one job is used.
  run.jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  run.levels = options.levels;
  run.maxFrames = options.maxFrames;
  const std::vector<CampaignOutcome> outcomes = ReportRunner(run).Run(err);

  const ReportFigures figures = ReportFigures::From(outcomes, prices);
  const ReportCharts charts = ReportCharts::From(figures);
  const fs::path page = options.file;
  // Only the extension changes: out/report.html gives out/report.csv.
  const fs::path csv = fs::path(options.file).replace_extension(".csv");
  // If the page cannot be written, the CSV is not tried.
  if (!WriteFile(page, ReportPage::Html(figures, charts), err) || !WriteFile(csv, ReportPage::Csv(charts), err))
    return 1;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  err << fmt::format("report: {} campaigns in {:.1f} s of wall-clock time in {} processes; wrote {} and {}\n",
                     options.campaigns, wall, run.jobs, page.string(), csv.string());
  for (const std::string& failure : figures.failures) err << "error: campaign " << failure << "\n";
  return figures.failures.empty() ? 0 : 1;
}

}  // namespace app
