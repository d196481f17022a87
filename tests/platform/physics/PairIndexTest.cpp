#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "platform/physics/PairIndex.h"

namespace engine {
namespace {

// Against std::map through growth, overwrites and removals. Few distinct keys in a table that stays
// small make long clusters, some wrapping round the table's end, so removal must move the right
// cells back or later keys become unreachable.
TEST(PairIndexTest, AgreesWithAMapThroughGrowthAndRemoval) {
  struct Case {
    const char* name;
    std::uint32_t keyRange;
    int operations;
  };
  const Case cases[] = {{"crowded small table", 40, 20000}, {"growing table", 5000, 40000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937_64 rng(3);
    std::uniform_int_distribution<std::uint32_t> serial(1, c.keyRange);
    std::uniform_int_distribution<int> op(0, 2);
    PairIndex index;
    std::map<std::uint64_t, int> expected;
    for (int i = 0; i < c.operations; ++i) {
      const std::uint64_t key = (std::uint64_t(serial(rng)) << 32) | serial(rng) % 3;
      switch (op(rng)) {
        case 0:
          index.Set(key, i);
          expected[key] = i;
          break;
        case 1: ASSERT_EQ(index.Erase(key), expected.erase(key) == 1) << key; break;
        default: {
          const auto it = expected.find(key);
          ASSERT_EQ(index.Find(key), it == expected.end() ? -1 : it->second) << key;
        }
      }
      ASSERT_EQ(index.Size(), expected.size());
    }
    for (const auto& [key, value] : expected) ASSERT_EQ(index.Find(key), value) << key;
    for (const auto& [key, value] : expected) ASSERT_TRUE(index.Erase(key)) << key;
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(expected.empty() ? 1 : expected.begin()->first), -1);
  }
}

}  // namespace
}  // namespace engine
