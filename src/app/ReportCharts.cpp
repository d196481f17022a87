/*
 * Builds the report's charts, each a plot with a table of the same numbers, from the figures per
 * level. Most go through one of two builders, a box per level for a distribution or stacked shares
 * for counts, which return nothing when no level had data. ReportCharts::From calls them in the
 * order the charts are stored and notes the title of each one that came back empty. A level's
 * index in the figures is also its category in every plot, so a skipped level leaves a gap and
 * shifts nothing.
 */
#include "app/ReportCharts.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/ReportFigures.h"

namespace app {

namespace {

// Four significant digits, not four decimals: 12.3456 becomes 12.35, 0.5 stays 0.5 and 123456
// turns into 1.235e+05.
std::string Number(double v) { return fmt::format("{:.4g}", v); }

// Must list every level, even those without data, because marks are placed by the level's index in
// the figures.
std::vector<std::string> Categories(const ReportFigures& f) {
  std::vector<std::string> names;
  for (const LevelFigures& level : f.levels) names.push_back(level.scene);
  return names;
}

// Title and axis label go into the plot, the rest into the chart itself. The table starts empty;
// the builder that receives the chart sets its columns and rows.
ReportChart NewChart(const ReportFigures& f, std::string id, std::string section, std::string title,
                     std::string label, std::string note) {
  return ReportChart{std::move(id), std::move(section), std::move(note),
                     SvgPlot(std::move(title), std::move(label), Categories(f)), ReportTable{}};
}

// The cheapest and the dearest skill at the upgrade page after a level.
std::pair<int, int> PriceRange(const ReportFigures& f, size_t level) {
  // A negative pair stands for no prices, either because the level lies past the end of the price
  // list or because its row is empty. The caller tests the low value before using either.
  if (level >= f.prices.size() || f.prices[level].empty()) return {-1, -1};
  const auto [low, high] = std::minmax_element(f.prices[level].begin(), f.prices[level].end());
  return {*low, *high};
}

void AddPriceTicks(ReportChart& chart, const ReportFigures& f) {
  // The two series are fetched once by name, and their numbers then tie each tick to its series.
  const int cheapest = chart.plot.Series("cheapest skill"), dearest = chart.plot.Series("dearest skill");
  chart.table.columns.insert(chart.table.columns.end(), {"cheapest", "dearest"});
  for (size_t i = 0, row = 0; i < f.levels.size(); ++i) {
    const auto [low, high] = PriceRange(f, i);
    if (low < 0) continue;
    // Ticks depend only on the prices, so a level without a box can still show them.
    chart.plot.Tick(static_cast<int>(i), low, cheapest, fmt::format("{}: cheapest skill {} dog tags", f.levels[i].scene, low));
    chart.plot.Tick(static_cast<int>(i), high, dearest, fmt::format("{}: dearest skill {} dog tags", f.levels[i].scene, high));
    for (; row < chart.table.rows.size(); ++row)
      if (chart.table.rows[row][0] == f.levels[i].scene) {
        chart.table.rows[row].insert(chart.table.rows[row].end(), {std::to_string(low), std::to_string(high)});
        break;
      }
  }
}

// A box per level of one measure; none when no level has a value.
std::optional<ReportChart> BoxChart(const ReportFigures& f, Distribution LevelFigures::*measure, ReportChart chart,
                                    const std::string& unit) {
  chart.table.columns = {"level", "n", "min", "q1", "median", "q3", "max", "mean"};
  for (size_t i = 0; i < f.levels.size(); ++i) {
    // The member pointer picks which distribution to read, so one function serves every measure.
    const Distribution& d = f.levels[i].*measure;
    // A level without values gets neither a box nor a row; its place on the axis stays empty.
    if (d.Empty()) continue;
    chart.plot.Box(static_cast<int>(i), d, unit);
    chart.table.rows.push_back({f.levels[i].scene, std::to_string(d.Count()), Number(d.Quantile(0)),
                                Number(d.Quantile(0.25)), Number(d.Quantile(0.5)), Number(d.Quantile(0.75)),
                                Number(d.Quantile(1)), Number(d.Mean())});
  }
  // No marks means that every level was skipped. Returning nothing lets the caller list the chart
  // as absent instead of showing an empty frame.
  if (!chart.plot.HasMarks()) return std::nullopt;
  return chart;
}

// Stacked shares (in %) of the counts of each level, in the series order given; a level with no
// count at all gets an empty bar so the plot shows it was measured.
using Counts = std::map<std::string, int>;
std::optional<ReportChart> ShareChart(const ReportFigures& f, const std::vector<Counts>& perLevel,
                                      const std::vector<std::string>& order, ReportChart chart,
                                      const std::vector<int>& totals) {
  // The scale is fixed at 100 so that bar heights can be compared between share charts, whatever
  // the tallest stack is.
  chart.plot.FixMaximum(100);
  chart.table.columns = {"level", "n"};
  for (const std::string& name : order) chart.table.columns.push_back(name);
  // Every series is asked for in list order before any bar is drawn, whichever level uses it
  // first. The calls further down fetch the number again by name.
  for (const std::string& name : order) chart.plot.Series(name);
  for (size_t i = 0; i < perLevel.size(); ++i) {
    // perLevel, totals and the figures' levels run in parallel: entry i of each must describe the
    // same level.
    const int total = totals[i];
    // Also keeps the division below from meeting a zero total.
    if (total == 0) continue;
    std::vector<std::string> row{f.levels[i].scene, std::to_string(total)};
    double at = 0.0;
    // Only names in order are drawn and tabled, so a count under any other name would go missing.
    // Callers whose names come from the data pass the list through SeriesOrder first.
    for (const std::string& name : order) {
      const auto it = perLevel[i].find(name);
      const int count = it == perLevel[i].end() ? 0 : it->second;
      // A zero is written to the row before the bar is skipped, so each row has a cell for every
      // column.
      row.push_back(std::to_string(count));
      if (count == 0) continue;
      // Each bar starts where the last one ended: counts of 3 and 1 out of 4 are drawn from 0 to
      // 75 and from 75 to 100.
      const double share = 100.0 * count / total;
      chart.plot.Bar(static_cast<int>(i), at, at + share, chart.plot.Series(name),
                     fmt::format("{}: {} {} of {} ({}%)", f.levels[i].scene, name, count, total, Number(share)));
      at += share;
    }
    // Nothing was stacked although the total is above zero, so a bar of no height marks the level;
    // its tooltip gives the total.
    if (at == 0.0) chart.plot.Bar(static_cast<int>(i), 0, 0, 0, fmt::format("{}: none of {}", f.levels[i].scene, total));
    chart.table.rows.push_back(std::move(row));
  }
  if (!chart.plot.HasMarks()) return std::nullopt;
  return chart;
}

// Every name that occurs in any level, in the order given first, then alphabetically.
std::vector<std::string> SeriesOrder(const std::vector<Counts>& perLevel, std::vector<std::string> first) {
  // The names passed in keep their places and are never doubled: starting from {x, none}, a level
  // with none and y gives x, none, y.
  for (const Counts& counts : perLevel)
    for (const auto& [name, count] : counts)
      if (std::find(first.begin(), first.end(), name) == first.end()) first.push_back(name);
  return first;
}

std::optional<ReportChart> WinRate(const ReportFigures& f) {
  ReportChart chart = NewChart(f, "first-attempt-wins", "Difficulty", "First-attempt win rate", "% of campaigns",
                               "Share of the campaigns reaching a level that cleared it at the first attempt.");
  chart.plot.FixMaximum(100);
  chart.table.columns = {"level", "reached", "first-attempt wins", "%"};
  for (size_t i = 0; i < f.levels.size(); ++i) {
    const LevelFigures& level = f.levels[i];
    // A level that no campaign reached has no rate, and the division below would be by zero.
    if (level.reached == 0) continue;
    // Of 40 campaigns reaching a level, 8 winning at the first attempt give 20.
    const double share = 100.0 * level.firstAttemptWins / level.reached;
    chart.plot.Bar(static_cast<int>(i), 0, share, 0,
                   fmt::format("{}: {}% ({} of {})", level.scene, Number(share), level.firstAttemptWins, level.reached));
    chart.table.rows.push_back(
        {level.scene, std::to_string(level.reached), std::to_string(level.firstAttemptWins), Number(share)});
  }
  if (!chart.plot.HasMarks()) return std::nullopt;
  return chart;
}

std::optional<ReportChart> AttemptsToClear(const ReportFigures& f) {
  std::vector<Counts> perLevel;
  std::vector<int> totals;
  for (const LevelFigures& level : f.levels) {
    Counts counts;
    // Added up rather than assigned, because all keys from 4 on share one bucket: 6 campaigns with
    // 4 attempts and 2 with 7 make 8 under "4+".
    for (const auto& [attempts, campaigns] : level.attemptsToClear)
      counts[attempts >= 4 ? "4+" : std::to_string(attempts)] += campaigns;
    if (level.notCleared) counts["not cleared"] = level.notCleared;
    perLevel.push_back(counts);
    // Shares are taken of all campaigns that reached the level, so those that never cleared it
    // count in the total as well.
    totals.push_back(level.reached);
  }
  return ShareChart(f, perLevel, {"1", "2", "3", "4+", "not cleared"},
                    NewChart(f, "attempts-to-clear", "Difficulty", "Attempts to clear", "% of campaigns",
                             "How many attempts the campaigns reaching a level took to clear it."),
                    totals);
}

std::optional<ReportChart> DeathCauses(const ReportFigures& f) {
  std::vector<Counts> perLevel;
  std::vector<int> totals;
  for (const LevelFigures& level : f.levels) {
    // The causes are passed on as they are. Their names are not known beforehand, so SeriesOrder
    // gathers them from an empty starting list.
    perLevel.push_back(level.deathCauses);
    int deaths = 0;
    for (const auto& [cause, count] : level.deathCauses) deaths += count;
    // Levels where nobody died still show, as an empty bar over the campaigns that played them.
    totals.push_back(deaths > 0 ? deaths : level.reached);
  }
  return ShareChart(f, perLevel, SeriesOrder(perLevel, {}),
                    NewChart(f, "death-causes", "Difficulty", "Deaths' causes", "% of deaths",
                             "What killed the soldier in the failed attempts at each level (n: deaths, or the "
                             "campaigns that played the level when nobody died)."),
                    totals);
}

std::optional<ReportChart> Bought(const ReportFigures& f) {
  std::vector<Counts> perLevel;
  std::vector<int> totals;
  for (const LevelFigures& level : f.levels) {
    perLevel.push_back(level.bought);
    // The number of tagsHeld values serves as the number of upgrade pages, the base of the
    // percentages.
    totals.push_back(static_cast<int>(level.tagsHeld.Count()));
  }
  std::vector<std::string> order = f.skills;
  // Placed after the skills, so "none" is stacked above them.
  order.push_back("none");
  return ShareChart(f, perLevel, SeriesOrder(perLevel, order),
                    NewChart(f, "bought", "Economy", "What was bought", "% of upgrade pages",
                             "The skill bought after each level, or none (also when nothing was affordable and the game "
                             "skipped the page)."),
                    totals);
}

std::optional<ReportChart> Affordable(const ReportFigures& f) {
  std::vector<Counts> perLevel;
  std::vector<int> totals;
  for (const LevelFigures& level : f.levels) {
    Counts counts;
    // This text is the key into order below, so both must spell it alike: 1 gives "1 skill", and 0
    // and 2 give "0 skills" and "2 skills". A label spelled differently would become a series of
    // its own.
    for (const double n : level.affordable.values) ++counts[fmt::format("{} skill{}", n, n == 1 ? "" : "s")];
    perLevel.push_back(counts);
    totals.push_back(static_cast<int>(level.affordable.Count()));
  }
  std::vector<std::string> order;
  // The upper bound is included because all skills may be affordable at once: three skills need
  // the four labels from 0 to 3.
  for (size_t n = 0; n <= f.skills.size(); ++n) order.push_back(fmt::format("{} skill{}", n, n == 1 ? "" : "s"));
  return ShareChart(f, perLevel, SeriesOrder(perLevel, order),
                    NewChart(f, "affordable", "Economy", "What was affordable", "% of upgrade pages",
                             "How many skills the dog tags held could pay for when the upgrade page opened."),
                    totals);
}

}  // namespace

ReportCharts ReportCharts::From(const ReportFigures& f) {
  ReportCharts out;
  // The title is passed separately because an empty result no longer holds a chart to take it
  // from.
  auto add = [&](std::optional<ReportChart> chart, const std::string& title) {
    if (chart) out.charts.push_back(std::move(*chart));
    else out.absent.push_back(title);
  };
  // Takes the texts first and the measure last, so that each call below reads as a description.
  // The title is used twice, for the plot and for the list of absent charts.
  auto box = [&](const char* id, const char* section, const char* title, const char* label, const char* unit,
                 const char* note, Distribution LevelFigures::*measure) {
    add(BoxChart(f, measure, NewChart(f, id, section, title, label, note), unit), title);
  };
  // The order of these calls is the order in which the charts are stored, with Difficulty before
  // Economy.
  add(WinRate(f), "First-attempt win rate");
  add(AttemptsToClear(f), "Attempts to clear");
  box("time-to-clear", "Difficulty", "Time to clear", "seconds", "s",
      "Simulated seconds of the attempt that cleared the level.", &LevelFigures::secondsToClear);
  box("health-left", "Difficulty", "Health left", "health", "health",
      "The soldier's health when the clearing attempt reached the portal.", &LevelFigures::healthLeft);
  box("damage-taken", "Difficulty", "Damage taken", "health", "health", "Damage the soldier took in each attempt.",
      &LevelFigures::damageTaken);
  box("throws-per-kill", "Difficulty", "Throws per kill", "bombs per enemy", "bombs",
      "Bombs thrown per enemy killed, per campaign over all its attempts at the level.", &LevelFigures::throwsPerKill);
  box("burst-distance", "Difficulty", "Bursts near enemies", "metres", "m",
      "Per attempt, the median distance from a burst to the nearest living enemy: lower is closer.",
      &LevelFigures::burstDistance);
  box("fragments-broken", "Difficulty", "Fragments broken", "fragments", "fragments",
      "Building fragments broken loose in each attempt.", &LevelFigures::fragmentsBroken);
  add(DeathCauses(f), "Deaths' causes");
  // Built outside the box helper because the price ticks have to be added after the boxes and
  // before the chart is moved into the list.
  if (auto earned = BoxChart(f, &LevelFigures::dogTagsEarned,
                             NewChart(f, "dog-tags-earned", "Economy", "Dog tags earned against the next prices",
                                      "dog tags",
                                      "Dog tags collected at each level (all attempts of a campaign), beside the "
                                      "cheapest and dearest skill of the upgrade page that follows."),
                             "dog tags")) {
    // Reached only when at least one level had a box, so prices alone never bring the chart into
    // being.
    AddPriceTicks(*earned, f);
    out.charts.push_back(std::move(*earned));
  } else {
    out.absent.push_back("Dog tags earned");
  }
  if (auto held = BoxChart(f, &LevelFigures::tagsHeld,
                           NewChart(f, "tags-held", "Economy", "Dog tags held before each upgrade page", "dog tags",
                                    "What a campaign held as the upgrade page opened, beside that page's prices: reckoned from "
                                    "fresh progress by the dog tags each attempt credited less the prices paid."),
                           "dog tags")) {
    // The same prices as on the chart before, here set against what was held and not what was
    // earned.
    AddPriceTicks(*held, f);
    out.charts.push_back(std::move(*held));
  } else {
    out.absent.push_back("Dog tags held before each upgrade page");
  }
  add(Affordable(f), "What was affordable");
  add(Bought(f), "What was bought");
  return out;
}

}  // namespace app
