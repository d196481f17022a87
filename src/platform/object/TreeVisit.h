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

// visit(object) -> TreeStep. Node is GameObject or const GameObject.
template <class Node, class Visit>
void VisitTree(Node& root, Visit&& visit) {
  std::vector<Node*> stack{&root};
  while (!stack.empty()) {
    Node& node = *stack.back();
    stack.pop_back();
    const TreeStep step = visit(node);
    if (step == TreeStep::Stop) return;
    if (step == TreeStep::SkipChildren) continue;
    for (size_t i = node.ChildCount(); i-- > 0;) stack.push_back(&node.Child(i));
  }
}

// The same walk with a value handed down: visit(object, State& state) sees the value its parent left,
// and what it leaves in state is what its children receive.
template <class Node, class State, class Visit>
void VisitTree(Node& root, State rootState, Visit&& visit) {
  std::vector<std::pair<Node*, State>> stack;
  stack.emplace_back(&root, std::move(rootState));
  while (!stack.empty()) {
    auto [node, state] = std::move(stack.back());
    stack.pop_back();
    const TreeStep step = visit(*node, state);
    if (step == TreeStep::Stop) return;
    if (step == TreeStep::SkipChildren) continue;
    for (size_t i = node->ChildCount(); i-- > 0;) stack.emplace_back(&node->Child(i), state);
  }
}

}  // namespace engine
