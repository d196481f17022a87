#pragma once

// Storage for Bullet objects that the world walks every step: handed out from chunks in address
// order and reused through a free list, so objects created together lie together in memory. Bullet
// visits every body and collision object several times a step; scattered among the engine's other
// allocations, the same walks took twice as long as in a world built in one go. The pool only holds
// memory: callers construct in it with placement new and destroy before giving a block back.

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

template <class T>
class SlabPool {
 public:
  void* Allocate() {
    if (free_.empty()) {
      chunks_.push_back(std::make_unique<Block[]>(kChunk));
      for (size_t i = kChunk; i-- > 0;) free_.push_back(&chunks_.back()[i]);
    }
    Block* block = free_.back();
    free_.pop_back();
    return block;
  }
  void Free(T* object) { free_.push_back(reinterpret_cast<Block*>(object)); }

 private:
  static constexpr size_t kChunk = 256;
  struct Block {
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  std::vector<std::unique_ptr<Block[]>> chunks_;
  std::vector<Block*> free_;
};

}  // namespace engine
