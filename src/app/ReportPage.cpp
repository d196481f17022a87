/*
 * Writes the finished figures and charts out as two strings, one HTML page and one CSV text. Html
 * puts the introduction with its warnings first, then the glance table worked out here from the
 * figures, then each chart with its numbers, and last the absent measures. Csv flattens the same
 * chart tables, so the glance table and the warnings are not in it. Table escapes its cells for
 * HTML, while Csv quotes fields by its own rule.
 */
#include "app/ReportPage.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/ReportCharts.h"
#include "app/ReportFigures.h"

namespace app {

namespace {

// Handed to fmt as an argument and not as the format text, so its braces need no doubling.
constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 24px auto; max-width: 760px; color: #222; }
h1 { font-size: 22px; } h2 { font-size: 18px; margin-top: 32px; }
figure { margin: 20px 0; } figcaption { font-size: 13px; color: #444; margin: 4px 0; }
table { border-collapse: collapse; font-size: 12px; margin: 6px 0; }
td, th { border: 1px solid #ccc; padding: 2px 6px; text-align: right; }
td:first-child, th:first-child { text-align: left; }
details summary { font-size: 12px; color: #555; cursor: pointer; }
.warning { color: #a33; }
)";

// Each row is written at its own length; nothing pads or cuts it to the number of columns.
std::string Table(const ReportTable& table) {
  std::string out = "<table><tr>";
  for (const std::string& c : table.columns) out += "<th>" + EscapeXml(c) + "</th>";
  out += "</tr>";
  for (const auto& row : table.rows) {
    out += "<tr>";
    for (const std::string& cell : row) out += "<td>" + EscapeXml(cell) + "</td>";
    out += "</tr>";
  }
  return out + "</table>";
}

// The stops come from a sorted map, so equal figures give equal text. Counts of 3 for "a" and 1
// for "b" read "3 by a, 1 by b".
std::string Intro(const ReportFigures& f) {
  std::string stops;
  for (const auto& [stop, count] : f.stops) stops += fmt::format("{}{} by {}", stops.empty() ? "" : ", ", count, stop);
  std::string out = fmt::format(
      "<p>{} campaigns (seeds 1 to {}), each from fresh progress, played headless by the autopilot; {} gave a "
      "result{}. Hover over a mark for its numbers; each plot's table is beneath it.</p>",
      f.campaigns, f.campaigns, f.measured, stops.empty() ? "" : " (stopped: " + stops + ")");
  // Appends straight to out, and for an empty list writes nothing, not even the heading.
  auto list = [&](const std::vector<std::string>& lines, const char* heading) {
    if (lines.empty()) return;
    out += fmt::format("<p class=\"warning\">{}</p><ul class=\"warning\">", heading);
    for (const std::string& line : lines) out += "<li>" + EscapeXml(line) + "</li>";
    out += "</ul>";
  };
  list(f.failures, "Campaigns without a result:");
  list(f.mismatches, "Campaigns whose dog tags do not add up:");
  return out;
}

// One row per level of the figures a designer looks at first.
std::string Glance(const ReportFigures& f) {
  ReportTable table;
  table.columns = {"level", "campaigns", "first-attempt wins", "median time to clear (s)", "median health left",
                   "median dog tags earned", "cheapest next skill"};
  for (size_t i = 0; i < f.levels.size(); ++i) {
    const LevelFigures& level = f.levels[i];
    // Also keeps the percentage below from dividing by zero.
    if (level.reached == 0) continue;
    // Quantile gives 0 for no values, so the dash is what tells "no data" from a measured 0. Four
    // significant digits are kept: 83.456 becomes 83.46.
    auto median = [](const Distribution& d) { return d.Empty() ? std::string("-") : fmt::format("{:.4g}", d.Quantile(0.5)); };
    // The conditional yields a temporary vector, which the const reference keeps alive to the end
    // of the loop body. A level without a price row gets an empty one, shown as a dash.
    const std::vector<int>& prices = i < f.prices.size() ? f.prices[i] : std::vector<int>{};
    table.rows.push_back({level.scene, std::to_string(level.reached),
                          fmt::format("{:.0f}%", 100.0 * level.firstAttemptWins / level.reached),
                          median(level.secondsToClear), median(level.healthLeft), median(level.dogTagsEarned),
                          prices.empty() ? "-" : std::to_string(*std::min_element(prices.begin(), prices.end()))});
  }
  return "<h2>At a glance</h2>\n" + Table(table) + "\n";
}

}  // namespace

std::string ReportPage::Html(const ReportFigures& figures, const ReportCharts& charts) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
  out += fmt::format("<title>Balance report: {} campaigns</title><style>{}</style></head><body>\n",
                     figures.campaigns, kStyle);
  out += "<h1>Balance report</h1>\n" + Intro(figures) + "\n" + Glance(figures);
  std::string section;
  for (const ReportChart& chart : charts.charts) {
    // A heading is written whenever the section changes, so charts of one section must stand
    // together or their heading appears again.
    if (chart.section != section) {
      section = chart.section;
      out += "<h2>" + EscapeXml(section) + "</h2>\n";
    }
    // The plot goes in as markup, the note as escaped text.
    out += fmt::format("<figure class=\"plot\" id=\"{}\">{}<figcaption>{}</figcaption>", chart.id,
                       chart.plot.Render(), EscapeXml(chart.note));
    out += "<details><summary>numbers</summary>" + Table(chart.table) + "</details></figure>\n";
  }
  if (!charts.absent.empty()) {
    out += "<p>Not in the campaigns' output, so not shown: ";
    for (size_t i = 0; i < charts.absent.size(); ++i) out += (i ? ", " : "") + EscapeXml(charts.absent[i]);
    out += ".</p>\n";
  }
  return out + "</body></html>\n";
}

// Turns each cell after the first into a line of its own. A row Forest, 5, 9 under level, median,
// max becomes two lines, Forest,median,5 and Forest,max,9, each led by the chart's id.
std::string ReportPage::Csv(const ReportCharts& charts) {
  // A field with a comma, a quote or a line break is quoted.
  auto field = [](const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    // A quote inside a quoted field is written twice, as CSV readers expect.
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
  };
  std::string out = "figure,level,statistic,value\n";
  // Column 0 is the level and is repeated on each line, so the inner loop starts at 1. It stops at
  // the shorter of row and header, and a table without rows adds nothing.
  for (const ReportChart& chart : charts.charts)
    for (const auto& row : chart.table.rows)
      for (size_t c = 1; c < row.size() && c < chart.table.columns.size(); ++c)
        out += fmt::format("{},{},{},{}\n", chart.id, field(row[0]), field(chart.table.columns[c]), field(row[c]));
  return out;
}

}  // namespace app
