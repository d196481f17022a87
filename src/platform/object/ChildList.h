#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/memory/SmallBlocks.h"

namespace engine {

class GameObject;

// The owned children of an object, or the roots of a scene, in sibling order. Taking one out leaves a
// hole that the next read by position closes in one pass from the first hole, so taking many out in a
// row (a building's fragments re-parented, a frame's destroyed clones) costs linear time, not
// quadratic. Each object knows its own slot, so finding it costs nothing.
class ChildList {
 public:
  // In the small blocks, like the objects: a clone's short list costs no heap allocation.
  using Owned = std::vector<std::unique_ptr<GameObject>, small_blocks::Allocator<std::unique_ptr<GameObject>>>;

  ChildList();
  ~ChildList();
  ChildList(const ChildList&) = delete;
  ChildList& operator=(const ChildList&) = delete;

  size_t size() const { return items_.size() - holes_; }
  bool empty() const { return size() == 0; }
  const std::unique_ptr<GameObject>& operator[](size_t index) const {
    Settle();
    return items_[index];
  }
  const std::unique_ptr<GameObject>& at(size_t index) const {
    Settle();
    return items_.at(index);
  }
  Owned::const_iterator begin() const {
    Settle();
    return items_.begin();
  }
  Owned::const_iterator end() const {
    Settle();
    return items_.end();
  }
  Owned::const_reverse_iterator rbegin() const {
    Settle();
    return items_.rbegin();
  }
  Owned::const_reverse_iterator rend() const {
    Settle();
    return items_.rend();
  }

  void push_back(std::unique_ptr<GameObject> object);
  // At index (clamped to the end), the siblings from there on moving up by one.
  void Insert(size_t index, std::unique_ptr<GameObject> object);
  // Takes the object out, keeping the others' order; null when it is not in this list.
  std::unique_ptr<GameObject> Take(const GameObject& object);
  // The object's sibling index; size() when it is not in this list.
  size_t IndexOf(const GameObject& object) const;
  void clear();
  void pop_back();

 private:
  void Settle() const {
    if (holes_) Compact();
  }
  void Compact() const;
  size_t SlotOf(const GameObject& object) const;

  // Holes are null entries; reads close them first, so they are never seen from outside.
  mutable Owned items_;
  mutable size_t holes_ = 0;
  mutable size_t firstHole_ = 0;
};

}  // namespace engine
