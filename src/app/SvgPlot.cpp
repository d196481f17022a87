/*
 * Turns recorded data into one SVG string. Series, Box, Bar and Tick only store marks in data
 * units; Render then settles the value axis through Maximum, maps categories and values to
 * coordinates, and writes axes, boxes, bars, ticks and legend in that order, later shapes painting
 * over earlier ones. Legend and marks agree in colour because both look it up by the index Series
 * returned. Titles and labels are stored raw and escaped once, when written.
 */
#include "app/SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/ReportFigures.h"

namespace app {

namespace {

constexpr double kWidth = 720, kHeight = 300;
// SVG's y grows downwards, so kTop is the smaller number. The plot area spans x 64 to 704 and y 40
// to 240; the strip below it holds category labels, their shared prefix and the legend.
constexpr double kLeft = 64, kRight = kWidth - 16, kTop = 40, kBottom = kHeight - 60;
constexpr const char* kPalette[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                                    "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac"};

// Negative indices take the first colour, and the palette repeats: series 10 looks like series 0.
const char* Colour(int series) { return kPalette[static_cast<size_t>(std::max(series, 0)) % std::size(kPalette)]; }

// A round step for about five grid lines up to max.
double TickStep(double max) {
  // max must be positive for the logarithm. For 12, raw is 2.4 and magnitude 1, so the step is
  // 2.5.
  const double raw = max / 5.0;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0})
    if (raw <= m * magnitude) return m * magnitude;
  // Reached when raw is above 5 magnitudes: max 37 gives raw 7.4 and step 10.
  return 10.0 * magnitude;
}

std::string Number(double v) { return fmt::format("{:.4g}", v); }

// The words every label starts with when the widest label is wider than its band ("SC Level " under
// twenty levels), so that it is said once instead of overprinted; empty when the labels fit.
std::string CrowdedPrefix(const std::vector<std::string>& labels, double band) {
  constexpr double kCharWidth = 6.5;  // about, at the 11 px font
  size_t widest = 0;
  for (const std::string& l : labels) widest = std::max(widest, l.size());
  // A lone label stays whole, since its prefix would be the entire text.
  if (labels.size() < 2 || static_cast<double>(widest) * kCharWidth <= band) return {};
  std::string prefix = labels.front();
  for (const std::string& l : labels)
    prefix.resize(static_cast<size_t>(std::mismatch(prefix.begin(), prefix.end(), l.begin(), l.end()).first - prefix.begin()));
  // Cutting back to a space keeps shared digits in the labels: "SC Level 10" and "SC Level 11"
  // agree up to "SC Level 1", but the prefix becomes "SC Level ".
  const size_t space = prefix.rfind(' ');
  return space == std::string::npos ? std::string{} : prefix.substr(0, space + 1);
}

}  // namespace

// One pass over the input, so the ampersands it writes are not escaped again; text escaped
// beforehand would be escaped twice.
std::string EscapeXml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  return out;
}

SvgPlot::SvgPlot(std::string title, std::string valueLabel, std::vector<std::string> categories)
    : title_(std::move(title)), valueLabel_(std::move(valueLabel)), categories_(std::move(categories)) {}

// A repeated name gets its earlier index. Series are only appended, so an index handed out stays
// valid.
int SvgPlot::Series(const std::string& name) {
  const auto it = std::find(series_.begin(), series_.end(), name);
  if (it != series_.end()) return static_cast<int>(it - series_.begin());
  series_.push_back(name);
  return static_cast<int>(series_.size()) - 1;
}

// category must index categories_, because the title reads the label at once. An empty
// distribution leaves no mark.
void SvgPlot::Box(int category, const Distribution& d, const std::string& unit) {
  if (d.Empty()) return;
  BoxMark box{category, d.Quantile(0), d.Quantile(0.25), d.Quantile(0.5), d.Quantile(0.75), d.Quantile(1), ""};
  box.title = fmt::format("{}: median {} {}, middle half {} to {}, range {} to {}, mean {}, n = {}",
                          categories_[category], Number(box.median), unit, Number(box.q1), Number(box.q3),
                          Number(box.low), Number(box.high), Number(d.Mean()), d.Count());
  boxes_.push_back(std::move(box));
}

// Stacking is up to the caller: a piece from 3 to 5 sits on one from 0 to 3. Maximum looks only at
// the upper end.
void SvgPlot::Bar(int category, double from, double to, int series, const std::string& title) {
  bars_.push_back({category, from, to, series, title});
}

// Ticks stretch the value axis but do not count for HasMarks.
void SvgPlot::Tick(int category, double value, int series, const std::string& title) {
  ticks_.push_back({category, value, series, title});
}

double SvgPlot::Maximum() const {
  if (fixedMax_) return *fixedMax_;
  double max = 0.0;
  for (const BoxMark& b : boxes_) max = std::max(max, b.high);
  for (const BarMark& b : bars_) max = std::max(max, b.to);
  for (const TickMark& t : ticks_) max = std::max(max, t.value);
  // Without a positive, finite value the axis ends at 1, which keeps the divisions by max and the
  // logarithm in TickStep defined.
  if (!(max > 0.0) || !std::isfinite(max)) return 1.0;
  const double step = TickStep(max);
  // Rounds up to a whole step, so 37 with step 10 ends at 40. The small subtraction stops rounding
  // error in the quotient from adding an empty interval.
  return std::ceil(max / step - 1e-9) * step;
}

std::string SvgPlot::Axes(double max) const {
  std::string out;
  const double step = TickStep(max);
  // The slack keeps the top grid line when repeated addition lands a hair above max.
  for (double v = 0.0; v <= max * (1 + 1e-9); v += step) {
    const double y = kBottom - v / max * (kBottom - kTop);
    out += fmt::format(R"(<line x1="{}" x2="{}" y1="{:.1f}" y2="{:.1f}" stroke="#ddd"/>)", kLeft, kRight, y, y);
    out += fmt::format(R"(<text x="{}" y="{:.1f}" text-anchor="end" font-size="11" fill="#555">{}</text>)",
                       kLeft - 6, y + 4, Number(v));
  }
  // Must match the band in Render, or labels and marks drift apart. Counting at least one category
  // avoids dividing by zero.
  const double band = (kRight - kLeft) / static_cast<double>(std::max<size_t>(categories_.size(), 1));
  const std::string shared = CrowdedPrefix(categories_, band);
  for (size_t i = 0; i < categories_.size(); ++i)
    out += fmt::format(R"(<text x="{:.1f}" y="{}" text-anchor="middle" font-size="11" fill="#333">{}</text>)",
                       kLeft + band * (static_cast<double>(i) + 0.5), kBottom + 16,
                       EscapeXml(categories_[i].substr(shared.size())));
  if (!shared.empty())
    out += fmt::format(R"(<text x="{}" y="{}" text-anchor="end" font-size="11" fill="#555">{}</text>)", kRight,
                       kBottom + 32, EscapeXml(shared.substr(0, shared.size() - 1)));
  out += fmt::format(R"(<line x1="{}" x2="{}" y1="{}" y2="{}" stroke="#888"/>)", kLeft, kRight, kBottom, kBottom);
  // The literal needs its own delimiter, because the text contains a parenthesis followed by a
  // quote, which would end a plain raw string.
  out += fmt::format(
      R"svg(<text transform="translate(14 {:.1f}) rotate(-90)" text-anchor="middle" font-size="11" fill="#555">{}</text>)svg",
      (kTop + kBottom) / 2, EscapeXml(valueLabel_));
  out += fmt::format(R"(<text x="{}" y="20" font-size="14" font-weight="bold" fill="#222">{}</text>)", kLeft,
                     EscapeXml(title_));
  return out;
}

std::string SvgPlot::Legend() const {
  std::string out;
  double x = kLeft;
  for (size_t i = 0; i < series_.size(); ++i) {
    out += fmt::format(R"(<rect x="{:.1f}" y="{}" width="10" height="10" fill="{}"/>)", x, kHeight - 22,
                       Colour(static_cast<int>(i)));
    out += fmt::format(R"(<text x="{:.1f}" y="{}" font-size="11" fill="#333">{}</text>)", x + 14, kHeight - 13,
                       EscapeXml(series_[i]));
    // Text width is estimated at 7 units per byte, plus 24 for swatch and gaps: a five-letter name
    // advances x by 59.
    x += 24 + 7.0 * static_cast<double>(series_[i].size());
  }
  return out;
}

std::string SvgPlot::Render() const {
  const double max = Maximum();
  const double band = (kRight - kLeft) / static_cast<double>(std::max<size_t>(categories_.size(), 1));
  auto x = [&](int category) { return kLeft + band * (category + 0.5); };
  // Values beyond a fixed maximum are drawn at the plot's edge; their titles still give the real
  // numbers.
  auto y = [&](double v) { return kBottom - std::clamp(v / max, 0.0, 1.0) * (kBottom - kTop); };
  std::string out = fmt::format(
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {0} {1}" width="{0}" height="{1}" role="img" )"
      R"(font-family="sans-serif"><rect width="{0}" height="{1}" fill="#fff"/>)",
      kWidth, kHeight);
  out += Axes(max);
  for (const BoxMark& b : boxes_) {
    const double cx = x(b.category), w = band * 0.4;
    // q3 lies higher on the page, hence top. The minimum height keeps a box visible when both
    // quartiles coincide.
    const double top = y(b.q3), bottom = std::max(y(b.q1), top + 1.5);
    out += fmt::format(R"(<g class="mark"><title>{}</title>)", EscapeXml(b.title));
    // The whisker comes before the rectangle, which covers its middle part.
    out += fmt::format(R"(<line x1="{0:.1f}" x2="{0:.1f}" y1="{1:.1f}" y2="{2:.1f}" stroke="#4e79a7"/>)", cx,
                       y(b.high), y(b.low));
    out += fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="#a9c4e0" stroke="#4e79a7"/>)",
                       cx - w / 2, top, w, bottom - top);
    out += fmt::format(R"(<line x1="{0:.1f}" x2="{1:.1f}" y1="{2:.1f}" y2="{2:.1f}" stroke="#1b3b5f" stroke-width="2"/>)",
                       cx - w / 2, cx + w / 2, y(b.median));
    out += "</g>";
  }
  for (const BarMark& b : bars_) {
    const double w = band * 0.5, top = y(b.to), bottom = std::max(y(b.from), top + 1.0);
    out += fmt::format(
        R"(<rect class="mark" x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="{}"><title>{}</title></rect>)",
        x(b.category) - w / 2, top, w, bottom - top, Colour(b.series), EscapeXml(b.title));
  }
  for (const TickMark& t : ticks_) {
    // Ticks run from 0.22 to 0.48 of a band right of centre, staying inside the band and mostly
    // clear of a bar, which ends at 0.25.
    const double w = band * 0.26, left = x(t.category) + band * 0.22;
    out += fmt::format(
        R"(<line class="reference" x1="{0:.1f}" x2="{1:.1f}" y1="{2:.1f}" y2="{2:.1f}" stroke="{3}" stroke-width="3"><title>{4}</title></line>)",
        left, left + w, y(t.value), Colour(t.series), EscapeXml(t.title));
  }
  out += Legend();
  out += "</svg>";
  return out;
}

}  // namespace app
