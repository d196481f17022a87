#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/memory/SmallBlocks.h"
#include "platform/physics/BulletMemory.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// Blocks of every size Bullet asks for keep its alignment and their bytes; freed small ones are
// handed out again instead of coming from the heap, those over 8 KB always come from it.
TEST(BulletMemoryTest, SmallBlocksComeBackAndEveryBlockKeepsItsAlignmentAndBytes) {
  UseBulletMemory();
  const std::vector<int> sizes = {1, 15, 16, 17, 48, 100, 200, 232, 257, 1000, 1025, 4000, 4097, 8100, 8193, 70000};
  auto round = [&] {
    std::vector<void*> blocks;
    for (size_t i = 0; i < sizes.size(); ++i) {
      auto* p = static_cast<unsigned char*>(btAlignedAlloc(sizes[i], 16));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << sizes[i];
      std::memset(p, static_cast<int>(i + 1), static_cast<size_t>(sizes[i]));
      blocks.push_back(p);
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
      const auto* p = static_cast<const unsigned char*>(blocks[i]);
      EXPECT_EQ(p[0], i + 1);
      EXPECT_EQ(p[sizes[i] - 1], i + 1) << sizes[i];
    }
    for (void* p : blocks) btAlignedFree(p);
  };
  round();
  const long long before = small_blocks::HeapAllocations();
  round();
  const long long made = small_blocks::HeapAllocations() - before;
  if (small_blocks::Recycles()) EXPECT_EQ(made, 2) << "only the two blocks over 8 KB come from the heap again";
  else EXPECT_EQ(made, 0) << "under AddressSanitizer Bullet's own hook is left alone";
}

// A burst of small blocks (a load's tree nodes) asks the heap for a few chunks, not once a block, and
// no two blocks share a byte.
TEST(BulletMemoryTest, ABurstOfSmallBlocksTakesFewHeapAllocations) {
  UseBulletMemory();
  if (!small_blocks::Recycles()) GTEST_SKIP() << "under AddressSanitizer Bullet's own hook is left alone";
  constexpr int kBlocks = 2000, kSize = 48;
  const long long before = small_blocks::HeapAllocations();
  std::vector<unsigned char*> blocks;
  for (int i = 0; i < kBlocks; ++i) {
    blocks.push_back(static_cast<unsigned char*>(btAlignedAlloc(kSize, 16)));
    std::memset(blocks.back(), i & 0xff, kSize);
  }
  EXPECT_LE(small_blocks::HeapAllocations() - before, kBlocks / 50);
  for (int i = 0; i < kBlocks; ++i) {
    EXPECT_EQ(blocks[static_cast<size_t>(i)][0], i & 0xff);
    EXPECT_EQ(blocks[static_cast<size_t>(i)][kSize - 1], i & 0xff);
  }
  for (unsigned char* p : blocks) btAlignedFree(p);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
