#pragma once

// The charts of the balance report: each a plot and the table of the same numbers, made from the
// figures once, so the page and the CSV beside it cannot disagree. A chart whose measure no campaign
// carried is not made; its title is listed as absent instead.

#include <string>
#include <vector>

#include "app/SvgPlot.h"

namespace app {

struct ReportFigures;

struct ReportTable {
  std::vector<std::string> columns;            // the first is the level
  std::vector<std::vector<std::string>> rows;  // one per level with data
};

struct ReportChart {
  std::string id;       // a short stable name: the CSV's first column, the page's anchor
  std::string section;  // "Difficulty" or "Economy"
  std::string note;     // what the plot shows, in a sentence
  SvgPlot plot;
  ReportTable table;
};

struct ReportCharts {
  std::vector<ReportChart> charts;
  std::vector<std::string> absent;  // titles of measures the campaigns' output did not carry

  static ReportCharts From(const ReportFigures& figures);
};

}  // namespace app
