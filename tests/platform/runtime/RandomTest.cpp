#include <gtest/gtest.h>

#include "platform/runtime/Random.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

TEST(RandomTest, FloatRangeIncludesBothEndsAndNothingBeyond) {
  // This seed draws exactly 1.0 at its 135th draw, where min + (max - min) rounds past max for these
  // ends; every draw before it stays inside too.
  struct Case {
    float min, max;
  };
  const Case cases[] = {{-2.f, 0.4f}, {-2.f, 0.9f}, {-1.9f, 0.5f}, {0.4f, -2.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    Random random(371965);
    const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
    bool sawEnd = false;
    for (int i = 0; i < 200; ++i) {
      const float v = random.Range(c.min, c.max);
      EXPECT_GE(v, lo);
      EXPECT_LE(v, hi);
      sawEnd |= v == c.max;
    }
    EXPECT_TRUE(sawEnd);
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
