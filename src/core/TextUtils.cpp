#include "core/TextUtils.h"

#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "platform/runtime/Runtime.h"
#include "platform/services/Culture.h"
#include "platform/services/Localization.h"

namespace game {

namespace {

// The "0.0" format of a 32-bit float. A float is formatted from its 7 significant digits, so
// 1050 / 1000 (stored as 1.04999995...) reads "1.1", as its decimal value says.
std::string OneDecimal(float x, const std::string& suffix) {
  const std::string text = fmt::format("{:.6e}", x);  // [-]d.dddddde+XX, independent of any locale
  const size_t first = text[0] == '-' ? 1 : 0;
  long long mantissa = text[first] - '0';
  for (size_t i = first + 2; i < first + 8; ++i) mantissa = mantissa * 10 + (text[i] - '0');
  const int exponent = std::atoi(text.c_str() + text.find('e') + 1) - 6;
  double scale = 1.0;  // a power of ten, exact in a double for every exponent a float can have here
  for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) scale *= 10.0;
  double value = exponent < 0 ? static_cast<double>(mantissa) / scale : static_cast<double>(mantissa) * scale;
  if (first == 1) value = -value;
  return engine::Runtime::Current().culture().FormatFixed(value, 1) + suffix;
}

// An integer with at least `width` digits after its sign, as the "D<width>" format writes it.
std::string Digits(int value, int width) {
  const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  return (value < 0 ? "-" : "") + fmt::format("{:0{}}", magnitude, width);
}

}  // namespace

std::string TextUtils::Parse(std::int64_t num) {
  if (num <= 999) return std::to_string(num);
  const float x = static_cast<float>(num);
  if (num <= 999'999) return OneDecimal(x / 1000.f, "K");
  if (num <= 999'999'999) return OneDecimal(x / 1'000'000.f, "M");
  if (num <= 999'999'999'999) return OneDecimal(x / 1'000'000'000.f, "B");
  if (num == std::numeric_limits<std::int64_t>::max()) return std::to_string(num);
  return OneDecimal(x / 1e12f, "T");
}

std::string TextUtils::Comma(int num) {
  return engine::Runtime::Current().culture().FormatGrouped(num);
}

std::string TextUtils::SecToTime(int sec) {
  return Digits(sec / 60, 1) + ":" + Digits(sec % 60, 2);
}

std::string TextUtils::Loc(const std::string& term) {
  return engine::Runtime::Current().localization().Translate(term);
}

std::string TextUtils::LocUpper(const std::string& term) {
  return engine::Runtime::Current().culture().ToUpper(Loc(term));
}

}  // namespace game
