#include "platform/memory/SmallBlocks.h"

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
// 16 bytes, so what follows keeps malloc's alignment.
constexpr size_t kHeader = 16, kGranule = 16, kClasses = 16;  // classes up to 256 bytes
constexpr size_t kLarge = kClasses;                               // the class of blocks not kept
constexpr size_t kChunkBytes = 16 * 1024;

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
  const size_t block = kHeader + (cls + 1) * kGranule, count = kChunkBytes / block;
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
  const size_t cls = size == 0 ? 0 : (size - 1) / kGranule;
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
