#include "platform/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace engine {

void UseBulletMemory();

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

struct FreeBlock {
  FreeBlock* next;
};

std::mutex lock;
FreeBlock* freeLists[kClasses] = {};
std::atomic<long long> heapAllocations{0};

void* Allocate(size_t size) {
  const size_t cls = size == 0 ? 0 : (size - 1) / kGranule;
  if (cls < kClasses) {
    std::lock_guard<std::mutex> guard(lock);
    if (FreeBlock* block = freeLists[cls]) {
      freeLists[cls] = block->next;
      return block;
    }
  }
  const size_t bytes = cls < kClasses ? (cls + 1) * kGranule : size;
  auto* raw = static_cast<unsigned char*>(std::malloc(bytes + kHeader));
  if (!raw) return nullptr;
  heapAllocations.fetch_add(1, std::memory_order_relaxed);
  *reinterpret_cast<size_t*>(raw) = cls < kClasses ? cls : kLarge;
  return raw + kHeader;
}

void Free(void* p) {
  if (!p) return;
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

// Installed before main, so no block made through Bullet's default hook is ever freed through this one.
const bool installedAtStart = (UseBulletMemory(), true);

}  // namespace

void UseBulletMemory() {
  if (kRecycle) btAlignedAllocSetCustom(Allocate, Free);
}

long long BulletHeapAllocations() { return heapAllocations.load(std::memory_order_relaxed); }

bool BulletMemoryRecycles() { return kRecycle; }

}  // namespace engine
