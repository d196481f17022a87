#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Number formatting and case mapping for the game's cultures, written out here so that nothing
// depends on the locales installed on the machine.
class Culture {
 public:
  static const Culture& English();  // en-US: 1,234,567.8
  static const Culture& German();   // de-DE: 1.234.567,8
  // "en", "en-US", "de", "de-DE" (any case, '-' or '_'). An unknown name gives English and sets
  // *known to false.
  static const Culture& FromName(std::string_view name, bool* known = nullptr);

  const std::string& Name() const { return name_; }
  const std::string& GroupSeparator() const { return group_; }
  const std::string& DecimalSeparator() const { return decimal_; }

  // The "N0" format: groups of three digits, no decimals, '-' before negatives.
  std::string FormatGrouped(std::int64_t value) const;
  // The "0.0…" custom format with `decimals` places (negative counts as 0): no grouping, at least
  // one integer digit, rounded half away from zero after taking the value to 15 significant digits
  // as .NET does for a double (so 0.15 gives "0.2", not the "0.1" its binary value would). A value
  // that rounds to zero has no minus sign. NaN and infinities read "NaN", "Infinity", "-Infinity".
  std::string FormatFixed(double value, int decimals) const;
  // Upper case of ASCII, Latin-1 (ä→Ä, é→É, ÿ→Ÿ; ß and µ stay), Latin Extended-A, basic Greek
  // and Cyrillic; everything else is kept.
  std::string ToUpper(std::string_view utf8) const;

 private:
  Culture(std::string name, std::string group, std::string decimal)
      : name_(std::move(name)), group_(std::move(group)), decimal_(std::move(decimal)) {}

  std::string name_;
  std::string group_;
  std::string decimal_;
};

}  // namespace engine
