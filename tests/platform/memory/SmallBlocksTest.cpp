// Scene objects, components and their life tokens come from the recycled small blocks.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "platform/memory/SmallBlocks.h"
#include "platform/object/GameObject.h"
#include "platform/object/Ref.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// Clones made and destroyed again and again, as shots and explosions are, take their memory from the
// last ones: after the first rounds no heap allocation is made for their objects, transforms or
// tokens (the heap's bytes in use stay as they were while the clones live), and a Ref to a destroyed
// one stays missing while its memory is reused.
TEST(SmallBlocksTest, ObjectsMadeAgainReuseTheMemoryOfTheLastOnes) {
  if (!small_blocks::Recycles()) GTEST_SKIP() << "under AddressSanitizer every block goes to the heap";
  Runtime runtime;
  GameObject& original = runtime.CreateGameObject("shot");
  for (const char* part : {"trail", "flare"})
    runtime.CreateGameObject(part).transform().SetParent(&original.transform(), false);
  constexpr int kClones = 200;
  std::vector<Ref<GameObject>> gone;
  std::vector<GameObject*> made;
  gone.reserve(kClones);
  made.reserve(kClones);
  size_t heapGrowth = 0;
  auto round = [&] {
    gone.clear();
    made.clear();
    const size_t inUse = mallinfo2().uordblks;
    for (int i = 0; i < kClones; ++i) made.push_back(&runtime.Instantiate(original));
    heapGrowth = mallinfo2().uordblks - inUse;
    gone.assign(made.begin(), made.end());
    for (GameObject* o : made) runtime.Destroy(*o);
    runtime.Step();
  };
  round();
  round();  // the runtime's two start lists take turns, so each grows once
  const long long before = small_blocks::HeapAllocations();
  round();
  EXPECT_EQ(small_blocks::HeapAllocations() - before, 0);
  EXPECT_LT(heapGrowth, 4096u) << "600 objects, transforms and tokens made on the heap are ~200 KB";
  ASSERT_EQ(gone.size(), 200u);
  for (const Ref<GameObject>& ref : gone) EXPECT_FALSE(ref);
}

// A type that asks for more than the blocks' alignment gets it.
TEST(SmallBlocksTest, AnOverAlignedObjectKeepsItsAlignment) {
  struct alignas(64) Wide : Object {
    unsigned char bytes[64];
  };
  std::vector<std::unique_ptr<Wide>> wides;
  for (int i = 0; i < 8; ++i) {
    wides.push_back(std::make_unique<Wide>());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wides.back().get()) % 64, 0u);
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
