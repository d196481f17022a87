/*
 * Checks how Culture turns numbers into text, converts text to upper case and finds a culture by
 * name. The formatting and case tests run table rows through both English and German, so that a
 * difference between the two has to be a deliberate one, such as the swapped comma and full stop.
 * The name lookup also reports whether it recognised the name or fell back to English.
 */
#include "platform/services/Culture.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

using engine::Culture;

namespace {
namespace GRENADIER_UNITY_ID {

struct GroupedCase {
  std::int64_t value;
  const char* english;
  const char* german;
};

struct FixedCase {
  double value;
  int decimals;
  const char* english;
  const char* german;
};

TEST(Culture, FormatGroupedInBothCultures) {
  // The rows on either side of 1000 show where the first separator appears, and 123456 that none
  // follows at the very front. The int64 minimum has no positive counterpart, so a formatter that
  // simply negated it would overflow.
  const GroupedCase cases[] = {
      {0, "0", "0"},
      {7, "7", "7"},
      {999, "999", "999"},
      {1000, "1,000", "1.000"},
      {-1000, "-1,000", "-1.000"},
      {123456, "123,456", "123.456"},
      {-1234567, "-1,234,567", "-1.234.567"},
      {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807", "9.223.372.036.854.775.807"},
      {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808", "-9.223.372.036.854.775.808"},
  };
  for (const GroupedCase& c : cases) {
    EXPECT_EQ(Culture::English().FormatGrouped(c.value), c.english) << c.value;
    EXPECT_EQ(Culture::German().FormatGrouped(c.value), c.german) << c.value;
  }
}

TEST(Culture, FormatFixedRoundsHalfAwayFromZeroWithoutGrouping) {
  // Exact ties move away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding half to even
  // would give 2. A carry may add a digit, as 9.96 becomes 10.0. A negative number of decimals
  // acts like zero, so 3.7 with -1 gives 4.
  const FixedCase cases[] = {
      {0, 1, "0.0", "0,0"},
      {1.25, 1, "1.3", "1,3"},
      {-1.25, 1, "-1.3", "-1,3"},
      {12345.678, 1, "12345.7", "12345,7"},
      {1234567.891, 2, "1234567.89", "1234567,89"},
      {0.15, 1, "0.2", "0,2"},  // 0.1499999… in binary; 15 significant digits first
      {2.675, 2, "2.68", "2,68"},
      {2.5, 0, "3", "3"},
      {-2.5, 0, "-3", "-3"},
      {9.96, 1, "10.0", "10,0"},
      {999.95, 1, "1000.0", "1000,0"},
      {0.05, 1, "0.1", "0,1"},
      {0.04, 1, "0.0", "0,0"},
      {-0.04, 1, "0.0", "0,0"},  // rounds to zero: no minus
      {-0.0, 1, "0.0", "0,0"},
      {0.000123, 2, "0.00", "0,00"},
      {5, 3, "5.000", "5,000"},
      {1e21, 0, "1000000000000000000000", "1000000000000000000000"},
      {3.7, -1, "4", "4"},
      {static_cast<double>(0.1f), 1, "0.1", "0,1"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(Culture::English().FormatFixed(c.value, c.decimals), c.english) << c.value << " " << c.decimals;
    EXPECT_EQ(Culture::German().FormatFixed(c.value, c.decimals), c.german) << c.value << " " << c.decimals;
  }
  // Values that are not finite come out as words, and the number of decimals has no effect on
  // them.
  EXPECT_EQ(Culture::English().FormatFixed(std::numeric_limits<double>::quiet_NaN(), 1), "NaN");
  EXPECT_EQ(Culture::German().FormatFixed(-std::numeric_limits<double>::infinity(), 1), "-Infinity");
}

TEST(Culture, ToUpperHandlesLettersBeyondAscii) {
  // Some characters must stay as they are: ß does not grow into SS, and ÷ lies among the Latin-1
  // small letters without being one, so a plain offset would turn it into ×. The capital of ÿ lies
  // outside Latin-1, and both σ and final ς become Σ.
  const std::pair<const char*, const char*> cases[] = {
      {"grenade 42!", "GRENADE 42!"},
      {"äöü éàç ñ ø þ", "ÄÖÜ ÉÀÇ Ñ Ø Þ"},
      {"straße", "STRAßE"},
      {"ÿ µ ÷", "Ÿ µ ÷"},
      {"łódź čeština ı", "ŁÓDŹ ČEŠTINA I"},
      {"граната ё", "ГРАНАТА Ё"},
      {"σφαίρας", "ΣΦΑΊΡΑΣ"},
      {"日本", "日本"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(Culture::English().ToUpper(in), out) << in;
    EXPECT_EQ(Culture::German().ToUpper(in), out) << in;
  }
}

TEST(Culture, FromNameKnowsEnglishAndGermanAndSaysWhenItFallsBack) {
  // Case and the kind of separator do not matter, as "DE_de" shows. An unknown or empty name
  // yields en-US with the flag false.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"en-US", "en-US", true}, {"en", "en-US", true},     {"de-DE", "de-DE", true}, {"DE_de", "de-DE", true},
      {"de", "de-DE", true},    {"fr-FR", "en-US", false}, {"", "en-US", false},
  };
  for (const auto& [name, expected, expectKnown] : cases) {
    // Starting from the opposite value makes the check fail if FromName leaves the flag unwritten.
    bool known = !expectKnown;
    EXPECT_EQ(Culture::FromName(name, &known).Name(), expected) << name;
    EXPECT_EQ(known, expectKnown) << name;
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
