#include "platform/object/ChildList.h"

#include <algorithm>

#include "platform/object/GameObject.h"

namespace engine {

ChildList::ChildList() = default;
ChildList::~ChildList() = default;

void ChildList::push_back(std::unique_ptr<GameObject> object) {
  // A full list with a good share of holes closes them instead of growing: a list that objects keep
  // joining and leaving (a scene's roots, an effects container) stays within its storage, and each
  // pass frees at least a quarter of it for the pushes that follow.
  if (items_.size() == items_.capacity() && holes_ > 0 && holes_ * 4 >= items_.size()) Compact();
  object->siblingSlot_ = items_.size();
  items_.push_back(std::move(object));
}

void ChildList::Insert(size_t index, std::unique_ptr<GameObject> object) {
  Settle();
  index = std::min(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
  for (size_t i = index; i < items_.size(); ++i) items_[i]->siblingSlot_ = i;
}

size_t ChildList::SlotOf(const GameObject& object) const {
  const size_t slot = object.siblingSlot_;
  if (slot < items_.size() && items_[slot].get() == &object) return slot;
  return items_.size();
}

std::unique_ptr<GameObject> ChildList::Take(const GameObject& object) {
  const size_t slot = SlotOf(object);
  if (slot == items_.size()) return nullptr;
  std::unique_ptr<GameObject> taken = std::move(items_[slot]);
  taken->siblingSlot_ = SIZE_MAX;
  if (slot + 1 == items_.size()) {
    items_.pop_back();
  } else {
    if (!holes_ || slot < firstHole_) firstHole_ = slot;
    ++holes_;
  }
  return taken;
}

size_t ChildList::IndexOf(const GameObject& object) const {
  Settle();
  const size_t slot = SlotOf(object);
  return slot == items_.size() ? size() : slot;
}

void ChildList::clear() {
  items_.clear();
  holes_ = 0;
}

void ChildList::pop_back() {
  Settle();
  items_.pop_back();
}

void ChildList::Compact() const {
  size_t out = firstHole_;
  for (size_t i = firstHole_; i < items_.size(); ++i)
    if (items_[i]) {
      items_[i]->siblingSlot_ = out;
      if (out != i) items_[out] = std::move(items_[i]);
      ++out;
    }
  items_.resize(out);
  holes_ = 0;
}

}  // namespace engine
