/*
 * Keeps a list of components for each frame hook and calls that hook on those ready for it. Join
 * enters a component in the lists it uses and queues it for StartPass, which must have started it
 * before Pass will call it. Retire only blanks its entries, and Compact later closes the gaps.
 * Each component stores its own index in each list, so whatever moves an entry must update
 * frameSlots_ too.
 */
#include "platform/runtime/FrameLists.h"

#include <algorithm>

#include "platform/object/Component.h"
#include "platform/runtime/GuardedCall.h"

namespace engine {

namespace {
struct FramePass {
  FrameHook hook;
  void (Component::*call)();
  const char* name;
};
// Indexed by list: the order of Component::frameSlots_.
constexpr FramePass kFramePasses[] = {{FrameHook::FixedUpdate, &Component::FixedUpdate, "FixedUpdate"},
                                      {FrameHook::Update, &Component::Update, "Update"},
                                      {FrameHook::LateUpdate, &Component::LateUpdate, "LateUpdate"}};

int FrameListOf(FrameHook hook) {
  for (int list = 0; list < 3; ++list)
    if (kFramePasses[list].hook == hook) return list;
  return -1;
}
}  // namespace

void FrameLists::Join(Component& component) {
  // A bit per hook. A component that uses none joins no list but is still queued, so its Start
  // runs.
  const unsigned hooks = component.FrameHooksUsed();
  for (int list = 0; list < kLists; ++list)
    if (hooks & unsigned(kFramePasses[list].hook)) {
      component.frameSlots_[list] = lists_[list].size();
      lists_[list].push_back(&component);
    }
  pendingStart_.emplace_back(component);
}

// Blanking instead of erasing keeps the other indices valid, even when a hook retires a component
// in the middle of a pass. SIZE_MAX marks a list the component is not in, which makes a second
// call harmless.
void FrameLists::Retire(Component& component) {
  for (int list = 0; list < kLists; ++list) {
    size_t& slot = component.frameSlots_[list];
    if (slot == SIZE_MAX) continue;
    lists_[list][slot] = nullptr;
    slot = SIZE_MAX;
    hasHoles_ = true;
  }
}

// Closes the gaps in order: [A, null, C] becomes [A, C], and C's slot goes from 2 to 1. It must
// not run inside Pass, whose index and count rely on entries staying put.
void FrameLists::Compact() {
  if (!hasHoles_) return;
  for (int list = 0; list < kLists; ++list) {
    std::vector<Component*>& components = lists_[list];
    size_t out = 0;
    for (Component* c : components)
      if (c) {
        c->frameSlots_[list] = out;
        components[out++] = c;
      }
    components.resize(out);
  }
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](const Ref<Component>& c) { return !c; }),
                      pendingStart_.end());
  hasHoles_ = false;
}

void FrameLists::StartPass() {
  // Inactive components wait here frame after frame: moved, not copied, through a reused buffer.
  std::vector<Ref<Component>> waiting = std::move(startScratch_);
  // pendingStart_ is now empty, so a component that joins from within a Start is queued for the
  // next StartPass and does not disturb this loop.
  waiting.swap(pendingStart_);
  for (Ref<Component>& ref : waiting) {
    Component* c = ref.Get();
    if (!c || c->destroyed_ || c->started_) continue;
    if (!c->IsActiveAndEnabled()) {
      pendingStart_.push_back(std::move(ref));
      continue;
    }
    // Set before the call, so this pass never calls Start again on the component, however the call
    // ends.
    c->started_ = true;
    GuardedCall(*c, "Start", [c] { c->Start(); });
  }
  // Clearing keeps the capacity, which the next StartPass reuses.
  waiting.clear();
  startScratch_ = std::move(waiting);
}

void FrameLists::Pass(FrameHook hook) {
  const int list = FrameListOf(hook);
  if (list < 0) return;
  const FramePass& pass = kFramePasses[list];
  std::vector<Component*>& components = lists_[list];
  const size_t count = components.size();  // those joining during the pass wait for the next one
  for (size_t i = 0; i < count; ++i) {
    // Read afresh by index, since a hook may add components and reallocate the list, or retire one
    // still to come.
    Component* c = components[i];
    if (c && c->started_ && c->enabled_ && !c->destroyed_ && c->gameObject().ActiveInHierarchy())
      GuardedCall(*c, pass.name, [c, &pass] { (c->*pass.call)(); });
  }
}

size_t FrameLists::Size(FrameHook hook) const {
  const int list = FrameListOf(hook);
  if (list < 0) return 0;
  // Retired entries stay as nulls until Compact, so the vector's own size could be too high.
  return static_cast<size_t>(
      std::count_if(lists_[list].begin(), lists_[list].end(), [](const Component* c) { return c != nullptr; }));
}

}  // namespace engine
