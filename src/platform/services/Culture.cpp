/*
 * Formats numbers and maps letters to upper case from fixed tables and separators, without the C
 * or C++ locale. Two shared cultures differ only in name and separators; FromName picks one of
 * them. Fixed-point output is rounded on a string of decimal digits, not on the binary value. Case
 * mapping replaces code points one for one, between a UTF-8 decode and encode.
 */
#include "platform/services/Culture.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/services/Utf8.h"

namespace engine {
namespace {

// Maps one code point to one code point, so letters whose capital needs two, such as ß, come back
// unchanged. The order of the tests matters: exceptions inside a block are taken out before its
// general rule.
char32_t UpperOf(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c < 0x80) return c;
  // 0xF7 is the division sign, which sits among the letters.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131) return U'I';             // dotless i
    if (c == 0x17F) return U'S';             // long s
    if (c == 0x138 || c == 0x149) return c;  // kra and 'n have no capital
    // Pairs: upper at odd code points here, at even ones elsewhere in the block.
    const bool upperOdd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // Example: 0x101 is odd where capitals are even, so it becomes 0x100; 0x13A is even where
    // capitals are odd, so it becomes 0x139. A capital matches its range's parity and stays.
    const bool odd = (c % 2) == 1;
    return odd == upperOdd ? c : c - 1;
  }
  // Final sigma shares its capital with ordinary sigma; subtracting 0x20 would give the unassigned
  // 0x3A2.
  if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;  // final sigma
  // Accented Greek vowels, whose capitals lie at no single offset.
  switch (c) {
    case 0x3AC:
      return 0x386;
    case 0x3AD:
      return 0x388;
    case 0x3AE:
      return 0x389;
    case 0x3AF:
      return 0x38A;
    case 0x3CA:
      return 0x3AA;
    case 0x3CB:
      return 0x3AB;
    case 0x3CC:
      return 0x38C;
    case 0x3CD:
      return 0x38E;
    case 0x3CE:
      return 0x38F;
    default:
      break;
  }
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// Only a is folded, so b must be given in lower case with '-'.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] == '_' ? '-' : a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

const Culture& Culture::English() {
  static const Culture culture("en-US", ",", ".");
  return culture;
}

const Culture& Culture::German() {
  static const Culture culture("de-DE", ".", ",");
  return culture;
}

const Culture& Culture::FromName(std::string_view name, bool* known) {
  const bool english = SameName(name, "en") || SameName(name, "en-us");
  const bool german = SameName(name, "de") || SameName(name, "de-de");
  if (known != nullptr) *known = english || german;
  return german ? German() : English();
}

std::string Culture::FormatGrouped(std::int64_t value) const {
  // Unsigned, so that the most negative value has a magnitude.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  std::string out = value < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes where the digits left are a multiple of three: 1234567 gets one before
    // index 1 (six left) and index 4 (three left). The test i > 0 keeps 123456 from starting with
    // one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += group_;
    out.push_back(digits[i]);
  }
  return out;
}

std::string Culture::FormatFixed(double value, int decimals) const {
  if (decimals < 0) decimals = 0;
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

  // 15 significant digits d1..d15 of |value| = 0.d1d2... x 10^point.
  std::string digits;
  // Zero keeps this point and no digits, so the padding below writes all of its zeros.
  int point = 1;
  if (value != 0) {
    // 1234.5 gives "1.23450000000000e+03": the exponent starts at index 17, and point becomes 4,
    // for 0.12345 x 10^4.
    const std::string scientific = fmt::format("{:.14e}", std::fabs(value));  // d.dddddddddddddde±xx
    digits = scientific.substr(0, 1) + scientific.substr(2, 14);
    point = std::stoi(scientific.substr(17)) + 1;
  }
  // Keep the digits down to the last decimal place and round half away from zero on the next one.
  const long keep = static_cast<long>(point) + decimals;
  // The first digit lies beyond the one that decides the rounding, as for 0.001 with one decimal
  // (point -2, keep -1), so the result is zero.
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<long>(digits.size())) {
    const bool roundUp = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (roundUp) {
      long i = keep - 1;
      // The carry runs left through nines. 9.96 with one decimal keeps "99" and rounds up to "00";
      // no digit is left to raise, so a 1 goes in front and point grows to 2, which gives "10.0".
      for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) digits[static_cast<size_t>(i)] = '0';
      if (i >= 0) {
        ++digits[static_cast<size_t>(i)];
      } else {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }
  // Place the digits around the decimal point, padding with zeros either side.
  auto digitAt = [&](long position) {  // position 0 is the first digit after 10^point
    return position >= 0 && position < static_cast<long>(digits.size())
               ? digits[static_cast<size_t>(position)]
               : '0';
  };
  std::string integer;
  for (long p = 0; p < point; ++p) integer.push_back(digitAt(p));
  if (integer.empty()) integer = "0";
  std::string fraction;
  for (long p = point; p < static_cast<long>(point) + decimals; ++p) fraction.push_back(digitAt(p));

  // Tested on the finished digits, so -0.04 with one decimal reads "0.0".
  const bool zero = (integer + fraction).find_first_not_of('0') == std::string::npos;
  std::string out = value < 0 && !zero ? "-" : "";
  out += integer;
  if (decimals > 0) out += decimal_ + fraction;
  return out;
}

std::string Culture::ToUpper(std::string_view text) const {
  std::u32string codePoints = utf8::Decode(text);
  for (char32_t& c : codePoints) c = UpperOf(c);
  return utf8::Encode(codePoints);
}

}  // namespace engine
