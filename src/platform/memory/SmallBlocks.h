#pragma once

// Small blocks of memory recycled for the whole process. What is made and freed many times a second
// (Bullet's tree nodes as boxes move, and the objects, components and life tokens of every clone: a
// shot, an explosion, a dog tag) is kept in free lists by size and taken from the heap in chunks, so
// after the first frames it costs no heap allocation. Blocks over 8 KB come from and go to the heap.
// Under AddressSanitizer every block goes to and from the heap, so a block used after its release is
// still caught.

#include <cstddef>
#include <new>

namespace engine::small_blocks {

// A block of at least `size` bytes aligned to 16, or nullptr when the heap is out.
void* Allocate(std::size_t size);
// The same for an operator new: std::bad_alloc when the heap is out.
inline void* AllocateOrThrow(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
// A block from Allocate back (nullptr is ignored).
void Free(void* block);
// Heap allocations made for blocks since the program started (a chunk of small blocks counts once, a
// reused block not at all).
long long HeapAllocations();
// False under AddressSanitizer, where every block goes to and from the heap.
bool Recycles();

// The blocks as a standard allocator, for std::allocate_shared and containers.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateOrThrow(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) { Free(p); }
  friend bool operator==(const Allocator&, const Allocator&) { return true; }
};

}  // namespace engine::small_blocks
