#pragma once

// The balance report as one self-contained HTML page (inline SVG and style, nothing fetched) and as
// CSV in long form (figure, level, statistic, value). Both hold only what the campaigns decided, no
// wall-clock figure, so the same seeds and content give the same bytes.

#include <string>

namespace app {

struct ReportCharts;
struct ReportFigures;

class ReportPage {
 public:
  static std::string Html(const ReportFigures& figures, const ReportCharts& charts);
  static std::string Csv(const ReportCharts& charts);
};

}  // namespace app
