/*
 * Pins down the vector, list, layer mask and text helpers, mostly with tables of inputs and
 * expected results. The vector and list tests run with a plain engine runtime, and the layer mask
 * test needs none. The text tests start the game's content, because translated terms come from it,
 * and run their checks in English before German() switches the same runtime over. Random helpers
 * are checked by drawing often enough that a missing value would show.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreTestSupport.h"
#include "core/LayerMaskUtils.h"
#include "core/ListUtils.h"
#include "core/TextUtils.h"
#include "core/VectorUtils.h"
#include "platform/services/Culture.h"
#include "platform/services/Localization.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector2;
using engine::Vector2Int;

constexpr float kPi = 3.14159265f;

// The tolerance absorbs the rounding of sines and cosines taken at a float pi. The label is needed
// because a failure is reported at these lines and not at the caller's.
void ExpectNear(const Vector2& actual, const Vector2& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

class VectorUtilsTest : public ::testing::Test {
 protected:
  // No test of this class names the runtime; it is held so that one exists while the test body
  // runs.
  engine::Runtime runtime;
};

// Angles are measured from the positive x axis towards positive y, and those below the axis come
// out negative: (1, -1) gives -45, not 315.
TEST_F(VectorUtilsTest, PolarOperations) {
  EXPECT_NEAR(VectorUtils::GetRad({0, 2}), kPi / 2, 1e-6f);
  EXPECT_NEAR(VectorUtils::GetDeg({-1, 0}), 180.f, 1e-4f);
  EXPECT_NEAR(VectorUtils::GetDeg({1, -1}), -45.f, 1e-4f);

  Vector2 v{0, 0};
  VectorUtils::SetMag(v, 3);  // the zero vector's angle is 0
  ExpectNear(v, {3, 0}, "SetMag zero");
  v = {0, -2};
  VectorUtils::SetMag(v, 5);
  ExpectNear(v, {0, -5}, "SetMag");
  // From here each step works on the result of the one before: (3, 4) has length 5, turning it to
  // pi gives (-5, 0), and turning that to 90 degrees gives (0, 5). SetRadMag then replaces both
  // angle and length.
  v = {3, 4};
  VectorUtils::SetRad(v, kPi);
  ExpectNear(v, {-5, 0}, "SetRad keeps the length");
  VectorUtils::SetDeg(v, 90);
  ExpectNear(v, {0, 5}, "SetDeg");
  VectorUtils::SetRadMag(v, kPi / 2, 2);
  ExpectNear(v, {0, 2}, "SetRadMag");
}

// (3, 4) has length 5, so limits of 10 and 5 leave it alone and 2.5 halves it to (1.5, 2). The
// zero vector has no direction to keep and must come out as zero, not NaN.
TEST_F(VectorUtilsTest, ClampMagKeepsDirection) {
  struct Case {
    Vector2 v;
    float mag;
    Vector2 expected;
  };
  for (const Case& c : {Case{{3, 4}, 10, {3, 4}}, Case{{3, 4}, 5, {3, 4}}, Case{{3, 4}, 2.5f, {1.5f, 2}},
                        Case{{-6, 8}, 0, {0, 0}}, Case{{0, 0}, 1, {0, 0}}}) {
    Vector2 v = c.v;
    VectorUtils::ClampMag(v, c.mag);
    ExpectNear(v, c.expected, "ClampMag");
  }
}

TEST_F(VectorUtilsTest, RangesAndRandomDraws) {
  // (15 - 10) / (20 - 10) = 0.5, and 30 gives 20 / 10 = 2. PercentBy goes the other way: 10 +
  // (-0.5 * 10) = 5.
  EXPECT_FLOAT_EQ(VectorUtils::PercentOf({10, 20}, 15), 0.5f);
  EXPECT_FLOAT_EQ(VectorUtils::PercentOf({10, 20}, 30), 2.f);  // not clamped
  EXPECT_FLOAT_EQ(VectorUtils::PercentBy({10, 20}, -0.5f), 5.f);
  // An empty range is not guarded against: 1 / 0 gives infinity and 0 / 0 gives NaN, so callers
  // must expect either.
  EXPECT_FALSE(std::isfinite(VectorUtils::PercentOf({4, 4}, 5)));
  EXPECT_TRUE(std::isnan(VectorUtils::PercentOf({4, 4}, 4)));

  std::set<int> seen;
  // The int range includes both ends, so 1 to 4 has four results, and {3, 3} can yield only 3.
  // With 400 draws, the chance of missing one of the four is negligible.
  for (int i = 0; i < 400; ++i) {
    EXPECT_EQ(VectorUtils::Random(Vector2Int{3, 3}), 3);
    seen.insert(VectorUtils::Random(Vector2Int{1, 4}));
    const float f = VectorUtils::Random(Vector2{-10, 10});
    EXPECT_TRUE(f >= -10 && f <= 10) << f;
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
}

TEST_F(VectorUtilsTest, ToQuaternionUsesTheEngineEulerOrder) {
  const engine::Vector3 forward = VectorUtils::ToQuaternion({0, 90, 0}) * engine::math::Forward;
  EXPECT_NEAR(forward.x, 1, 1e-5f);
  EXPECT_NEAR(forward.z, 0, 1e-5f);
  // z first, then x, then y: (90, 90, 0) pitches forward down, then turns it about y.
  const engine::Vector3 down = VectorUtils::ToQuaternion({90, 90, 0}) * engine::math::Forward;
  EXPECT_NEAR(down.y, -1, 1e-5f);
  // The roll about z takes up to -x, and the turn about y then takes -x to +z. In the opposite
  // order, up would end at -x with z at 0.
  const engine::Vector3 up = VectorUtils::ToQuaternion({0, 90, 90}) * engine::math::Up;
  EXPECT_NEAR(up.z, 1, 1e-5f) << up.x << " " << up.y;
}

// An empty list yields a default value of the element type: 0, an empty string or a null pointer.
// A null list counts as empty, and the cast is there because a bare nullptr would not tell the
// template its element type.
TEST_F(VectorUtilsTest, ListRandomPicksEveryElementAndDefaultsWhenEmpty) {
  const std::vector<int> empty;
  EXPECT_EQ(ListUtils::Random(empty), 0);
  EXPECT_EQ(ListUtils::Random(static_cast<const std::vector<std::string>*>(nullptr)), "");
  int a = 1, b = 2;
  EXPECT_EQ(ListUtils::Random(std::vector<int*>{}), nullptr);
  const std::vector<int*> pointers{&a, &b};
  std::set<int*> picked;
  for (int i = 0; i < 100; ++i) picked.insert(ListUtils::Random(&pointers));
  EXPECT_EQ(picked, (std::set<int*>{&a, &b}));
}

// The layer number wraps at 32, so 37 tests bit 5 and -1 tests bit 31. The masked value has to be
// positive as a signed int: bit 31 makes it negative, so layer 31 is not reported as included even
// when the mask has all bits set.
TEST(LayerMaskUtilsTest, IncludesUsesTheSignedMaskedValue) {
  struct Case {
    std::uint32_t mask;
    int layer;
    bool included;
  };
  for (const Case& c : {Case{1u << 5, 5, true}, Case{1u << 5, 4, false}, Case{1u << 5, 37, true},
                        Case{1u << 0, 32, true}, Case{1u << 31, -1, false}, Case{0xFFFFFFFFu, 30, true},
                        Case{0xFFFFFFFFu, 31, false}, Case{1u << 31, 31, false}}) {
    EXPECT_EQ(LayerMaskUtils::Includes(engine::LayerMask{c.mask}, c.layer), c.included)
        << "mask " << c.mask << " layer " << c.layer;
  }
}

class TextUtilsTest : public core_test::CoreTest {
 protected:
  void SetUp() override { Start(); }
  // Culture and language are separate settings: the first governs number formats, the second the
  // translated terms. A failed ASSERT in here leaves this helper, but the calling test carries on.
  void German() {
    runtime->SetCulture(engine::Culture::German());
    ASSERT_TRUE(runtime->localization().SetLanguage("German"));
  }
};

TEST_F(TextUtilsTest, ParseAbbreviatesOnTheUnroundedNumber) {
  struct Case {
    std::int64_t num;
    const char* english;
    const char* german;
  };
  // The unit is chosen before rounding, so 999999 stays in thousands and rounds up to 1000.0K.
  // Negative numbers are not abbreviated. The largest 64-bit value is written out in full, while
  // the value one below it still gets its unit.
  const Case cases[] = {
      {999, "999", "999"},
      {-5000, "-5000", "-5000"},
      {1000, "1.0K", "1,0K"},
      {1050, "1.1K", "1,1K"},  // 1.05 in a float is 1.0499999; its decimal digits round up
      {1500, "1.5K", "1,5K"},
      {12345, "12.3K", "12,3K"},
      {999999, "1000.0K", "1000,0K"},
      {1000000, "1.0M", "1,0M"},
      {2560000, "2.6M", "2,6M"},
      {999999999999, "1000.0B", "1000,0B"},
      {1000000000000, "1.0T", "1,0T"},
      {std::numeric_limits<std::int64_t>::max() - 1, "9223372.0T", "9223372,0T"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807", "9223372036854775807"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextUtils::Parse(c.num), c.english) << c.num;
  German();
  for (const Case& c : cases) EXPECT_EQ(TextUtils::Parse(c.num), c.german) << c.num;
}

TEST_F(TextUtilsTest, CommaGroupsWithTheCurrentCulture) {
  EXPECT_EQ(TextUtils::Comma(1234567), "1,234,567");
  EXPECT_EQ(TextUtils::Comma(999), "999");
  EXPECT_EQ(TextUtils::Comma(-1234), "-1,234");
  // The smallest int has no positive counterpart, so formatting by negating it first would
  // overflow.
  EXPECT_EQ(TextUtils::Comma(std::numeric_limits<int>::min()), "-2,147,483,648");
  German();
  EXPECT_EQ(TextUtils::Comma(1234567), "1.234.567");
  EXPECT_EQ(TextUtils::Comma(0), "0");
}

TEST_F(TextUtilsTest, SecToTimeWritesMinutesAndTwoDigitSeconds) {
  struct Case {
    int sec;
    const char* text;
  };
  // Minutes are not carried into hours, so 3600 gives 60:00. For -65, C++ division truncates
  // towards zero, leaving -1 minute and -5 seconds, each with its own sign.
  const Case cases[] = {{75, "1:15"},    {5, "0:05"}, {59, "0:59"},   {600, "10:00"},
                        {3600, "60:00"}, {0, "0:00"}, {-65, "-1:-05"}};
  for (const Case& c : cases) EXPECT_EQ(TextUtils::SecToTime(c.sec), c.text) << c.sec;
  German();
  for (const Case& c : cases) EXPECT_EQ(TextUtils::SecToTime(c.sec), c.text) << c.sec;
}

TEST_F(TextUtilsTest, LocTranslatesInTheCurrentLanguage) {
  EXPECT_EQ(TextUtils::Loc("menu_play"), "Play");
  EXPECT_EQ(TextUtils::LocUpper("street"), "OPEN STREET");
  // A term without a translation comes back as its own key.
  EXPECT_EQ(TextUtils::Loc("no_such_term"), "no_such_term");
  German();
  EXPECT_EQ(TextUtils::Loc("menu_play"), "Spielen");
  // Upper-casing goes letter by letter: ö becomes Ö, while ß has no single capital in that mapping
  // and stays.
  EXPECT_EQ(TextUtils::LocUpper("street"), "STRAßE ÖFFNEN");
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
