#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

#include "platform/physics/PairKeySet.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// Against std::set through growth from empty, repeated keys, Clear and Swap: what the contact
// collection relies on step after step.
TEST(PairKeySetTest, AgreesWithAnOrderedSetThroughGrowthClearAndSwap) {
  std::mt19937_64 rng(7);
  PairKeySet keys, other;
  std::set<std::uint64_t> expected;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Keys of serial pairs, many repeated, so inserts meet both new and present keys.
    std::uniform_int_distribution<std::uint32_t> serial(1, 3000);
    for (int i = 0; i < 5000; ++i) {
      const std::uint64_t key = (std::uint64_t(serial(rng)) << 32) | serial(rng) % 4;
      EXPECT_EQ(keys.Insert(key), expected.insert(key).second) << key;
    }
    for (const std::uint64_t key : expected) ASSERT_TRUE(keys.Contains(key)) << key;
    int absent = 0;
    for (int i = 0; i < 5000; ++i) {
      const std::uint64_t key = (std::uint64_t(serial(rng)) << 32) | (4 + serial(rng) % 4);
      absent += !keys.Contains(key);
    }
    EXPECT_EQ(absent, 5000);

    other.Swap(keys);
    EXPECT_FALSE(keys.Contains(*expected.begin()));
    EXPECT_TRUE(other.Contains(*expected.begin()));
    other.Clear();
    for (const std::uint64_t key : expected) ASSERT_FALSE(other.Contains(key)) << key;
    expected.clear();
    keys.Swap(other);  // the cleared table, grown, is reused
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
