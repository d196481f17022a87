#pragma once

// The one walk over an object tree: depth first, each object before its children and children in
// order, with an explicit stack instead of recursion (a tree may be thousands of levels deep). The
// visitor decides per object whether to descend, skip its children or stop. The walk reads each
// object's children after visiting it, so a visitor must not free or restructure the tree; walks that
// call into game code collect first and call afterwards.

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

enum class TreeStep { Descend, SkipChildren, Stop };

namespace detail {
// What a walk has still to visit, last in first out: the first kInline in place, the rest on the heap,
// so the small walks of every frame (a component looked up in children, a pointer's hit test) allocate
// nothing.
template <class Item>
class PendingItems {
 public:
  bool Empty() const { return size_ == 0; }
  void Push(Item item) {
    if (size_ < kInline) inline_[size_] = std::move(item);
    else spill_.push_back(std::move(item));
    ++size_;
  }
  Item Pop() {
    --size_;
    if (size_ < kInline) return std::move(inline_[size_]);
    Item item = std::move(spill_.back());
    spill_.pop_back();
    return item;
  }

 private:
  static constexpr size_t kInline = 64;
  Item inline_[kInline] = {};
  size_t size_ = 0;
  std::vector<Item> spill_;
};
}  // namespace detail

// visit(object) -> TreeStep. Node is GameObject or const GameObject.
template <class Node, class Visit>
void VisitTree(Node& root, Visit&& visit) {
  detail::PendingItems<Node*> stack;
  stack.Push(&root);
  while (!stack.Empty()) {
    Node& node = *stack.Pop();
    const TreeStep step = visit(node);
    if (step == TreeStep::Stop) return;
    if (step == TreeStep::SkipChildren) continue;
    for (size_t i = node.ChildCount(); i-- > 0;) stack.Push(&node.Child(i));
  }
}

// The same walk with a value handed down: visit(object, State& state) sees the value its parent left,
// and what it leaves in state is what its children receive.
template <class Node, class State, class Visit>
void VisitTree(Node& root, State rootState, Visit&& visit) {
  detail::PendingItems<std::pair<Node*, State>> stack;
  stack.Push({&root, std::move(rootState)});
  while (!stack.Empty()) {
    auto [node, state] = stack.Pop();
    const TreeStep step = visit(*node, state);
    if (step == TreeStep::Stop) return;
    if (step == TreeStep::SkipChildren) continue;
    for (size_t i = node->ChildCount(); i-- > 0;) stack.Push({&node->Child(i), state});
  }
}

}  // namespace engine
