#pragma once

#include <cstdint>
#include <string>

namespace game {

// Text for the UI, formatted with the runtime's current culture (Runtime::SetCulture) and
// translated by its localization service.
class TextUtils {
 public:
  // Abbreviated: 999 stays "999", 1500 gives "1.5K", then M, B and T; negatives are never
  // abbreviated. The thresholds are on num, so 999,999 gives "1000.0K".
  static std::string Parse(std::int64_t num);
  // Group separators, no decimals: "1,234,567" in English, "1.234.567" in German.
  static std::string Comma(int num);
  // Minutes and two-digit seconds: 75 gives "1:15", 3600 gives "60:00".
  static std::string SecToTime(int sec);
  // The term in the current language (right-to-left tables come in display order).
  static std::string Loc(const std::string& term);
  static std::string LocUpper(const std::string& term);

  TextUtils() = delete;
};

}  // namespace game
