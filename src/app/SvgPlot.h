#pragma once

// One plot of the balance report as inline SVG: a category axis (the levels) and a value axis, with
// marks of three kinds — boxes for a spread, bars (stacked when they share a category), and short
// ticks for reference values such as prices. Marks are kept in data units and laid out when
// rendered, so the value axis always covers every mark. Every mark carries its numbers in a <title>,
// which a browser shows on hover, and the class "mark", by which a test finds what was drawn.

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Distribution;

class SvgPlot {
 public:
  SvgPlot(std::string title, std::string valueLabel, std::vector<std::string> categories);

  // The value axis ends at max (for shares: 1) instead of the largest mark.
  void FixMaximum(double max) { fixedMax_ = max; }
  // A series shown in the legend with its colour; returns its index for Bar and Tick.
  int Series(const std::string& name);

  void Box(int category, const Distribution& values, const std::string& unit);
  void Bar(int category, double from, double to, int series, const std::string& title);
  void Tick(int category, double value, int series, const std::string& title);
  bool HasMarks() const { return !boxes_.empty() || !bars_.empty(); }

  std::string Render() const;

 private:
  struct BoxMark {
    int category;
    double low, q1, median, q3, high;
    std::string title;
  };
  struct BarMark {
    int category;
    double from, to;
    int series;
    std::string title;
  };
  struct TickMark {
    int category;
    double value;
    int series;
    std::string title;
  };

  double Maximum() const;
  std::string Axes(double max) const;
  std::string Legend() const;

  std::string title_, valueLabel_;
  std::vector<std::string> categories_, series_;
  std::optional<double> fixedMax_;
  std::vector<BoxMark> boxes_;
  std::vector<BarMark> bars_;
  std::vector<TickMark> ticks_;
};

// Text made safe for XML and HTML content and attributes.
std::string EscapeXml(const std::string& text);

}  // namespace app
