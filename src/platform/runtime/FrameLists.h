#pragma once

// The per-frame passes. Each of FixedUpdate, Update and LateUpdate visits only the awake components
// whose class overrides it, in the order they woke. A component knows its slot in each list, so
// retiring it is one store of null: a pass under way never sees its list shift, and the holes are
// closed once, at the end of the frame. Whatever joins during a pass waits for the next one, and a
// component starts (Start) in the first start pass that finds it active and enabled.

#include <cstddef>
#include <vector>

#include "platform/object/Ref.h"

namespace engine {

class Component;
enum class FrameHook : unsigned;

class FrameLists {
 public:
  // Lists an awake component for the hooks its class overrides and for its Start.
  void Join(Component& component);
  // Takes a component that is about to be freed out of every list.
  void Retire(Component& component);
  // Closes the holes retiring left.
  void Compact();

  // Start of every waiting component that is active and enabled; the others keep waiting.
  void StartPass();
  // One pass of FixedUpdate, Update or LateUpdate.
  void Pass(FrameHook hook);
  // How many components a pass visits (0 for a hook without a pass).
  size_t Size(FrameHook hook) const;

 private:
  static constexpr int kLists = 3;

  std::vector<Component*> lists_[kLists];  // null once retired
  std::vector<Ref<Component>> pendingStart_;  // awake, not yet started
  std::vector<Ref<Component>> startScratch_;  // StartPass's copy of pendingStart_
  bool hasHoles_ = false;
};

}  // namespace engine
