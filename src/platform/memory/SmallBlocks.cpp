#include "platform/memory/SmallBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace engine::small_blocks {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

// A header in front of each block keeps its size class (Bullet's free hook gets the pointer only);
// 16 bytes, so what follows keeps malloc's alignment. Classes step by 16 bytes up to 256, by 64 up to
// 1 KB, by 256 up to 4 KB and by 1 KB up to 8 KB (the largest components, such as a particle system
// with its own random engine, and Bullet's joints); blocks come from the heap in chunks of 16 KB, or of
// four blocks where those are larger.
constexpr size_t kHeader = 16, kChunkBytes = 16 * 1024;
struct Band {
  size_t upTo, step;
};
constexpr Band kBands[] = {{256, 16}, {1024, 64}, {4096, 256}, {8192, 1024}};
constexpr size_t CountClasses() {
  size_t count = 0, from = 0;
  for (const Band& band : kBands) {
    count += (band.upTo - from) / band.step;
    from = band.upTo;
  }
  return count;
}
constexpr size_t kClasses = CountClasses();
constexpr size_t kLarge = kClasses;  // the class of blocks not kept

// The class of a block of `size` bytes, kLarge past the last band.
constexpr size_t ClassOf(size_t size) {
  size_t first = 0, from = 0;
  for (const Band& band : kBands) {
    if (size <= band.upTo) return first + (size <= from ? 0 : (size - from - 1) / band.step);
    first += (band.upTo - from) / band.step;
    from = band.upTo;
  }
  return kLarge;
}

// The bytes a block of a class holds.
constexpr size_t BlockBytes(size_t cls) {
  size_t from = 0;
  for (const Band& band : kBands) {
    const size_t count = (band.upTo - from) / band.step;
    if (cls < count) return from + (cls + 1) * band.step;
    cls -= count;
    from = band.upTo;
  }
  return 0;
}

static_assert(kClasses == 44 && ClassOf(1) == 0 && ClassOf(16) == 0 && ClassOf(17) == 1 && ClassOf(256) == 15);
static_assert(ClassOf(257) == 16 && ClassOf(1024) == 27 && ClassOf(4096) == 39 && ClassOf(8192) == kClasses - 1);
static_assert(ClassOf(8193) == kLarge && BlockBytes(15) == 256 && BlockBytes(16) == 320);
static_assert(BlockBytes(39) == 4096 && BlockBytes(40) == 5120 && BlockBytes(kClasses - 1) == 8192);

struct FreeBlock {
  FreeBlock* next;
};

// All constant-initialised, so objects made before main find the lists ready.
std::mutex lock;
FreeBlock* freeLists[kClasses] = {};
std::atomic<long long> heapAllocations{0};

void* FromHeap(size_t bytes) {
  void* raw = std::malloc(bytes);
  if (raw) heapAllocations.fetch_add(1, std::memory_order_relaxed);
  return raw;
}

// A chunk of blocks of one class onto its free list (under the lock); false when the heap is out.
bool AddChunk(size_t cls) {
  const size_t block = kHeader + BlockBytes(cls), count = std::max<size_t>(4, kChunkBytes / block);
  auto* chunk = static_cast<unsigned char*>(FromHeap(block * count));
  if (!chunk) return false;
  for (size_t i = count; i-- > 0;) {
    unsigned char* raw = chunk + i * block;
    *reinterpret_cast<size_t*>(raw) = cls;
    auto* free = reinterpret_cast<FreeBlock*>(raw + kHeader);
    free->next = freeLists[cls];
    freeLists[cls] = free;
  }
  return true;
}

}  // namespace

void* Allocate(size_t size) {
  if (!kRecycle) return FromHeap(size ? size : 1);
  const size_t cls = ClassOf(size);
  if (cls < kClasses) {
    std::lock_guard<std::mutex> guard(lock);
    if (!freeLists[cls] && !AddChunk(cls)) return nullptr;
    FreeBlock* block = freeLists[cls];
    freeLists[cls] = block->next;
    return block;
  }
  auto* raw = static_cast<unsigned char*>(FromHeap(size + kHeader));
  if (!raw) return nullptr;
  *reinterpret_cast<size_t*>(raw) = kLarge;
  return raw + kHeader;
}

void Free(void* p) {
  if (!p) return;
  if (!kRecycle) {
    std::free(p);
    return;
  }
  unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
  const size_t cls = *reinterpret_cast<size_t*>(raw);
  if (cls >= kClasses) {
    std::free(raw);
    return;
  }
  std::lock_guard<std::mutex> guard(lock);
  auto* block = static_cast<FreeBlock*>(p);
  block->next = freeLists[cls];
  freeLists[cls] = block;
}

long long HeapAllocations() { return heapAllocations.load(std::memory_order_relaxed); }

bool Recycles() { return kRecycle; }

}  // namespace engine::small_blocks
