// Destruction as Teardown.h lays it out; every hook goes through GuardedCall.
#include "platform/runtime/Teardown.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/TreeVisit.h"
#include "platform/runtime/GuardedCall.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"

namespace engine {

namespace {
struct TeardownDepth {
  explicit TeardownDepth(int& depth) : depth_(depth) { ++depth_; }
  TeardownDepth(const TeardownDepth&) = delete;
  ~TeardownDepth() { --depth_; }
  int& depth_;
};
}  // namespace

void Teardown::SendOnDestroy(Component& component) {
  component.destroyed_ = true;
  GuardedCall(component, "OnDestroy", [&component] { component.OnDestroy(); });
}

void Teardown::Queue(Object& object, double due) { queue_.push_back({Ref<Object>(object), due}); }

void Teardown::ProcessQueue(double now) {
  // Destruction may queue more (OnDestroy destroying others); what falls due now goes in the same pass.
  for (int round = 0; round < kDestroyRoundsPerFrame; ++round)
    if (!RunDueRound(now)) return;
  const bool overrun = std::any_of(queue_.begin(), queue_.end(),
                                   [now](const PendingDestroy& p) { return p.due <= now + 1e-9 && p.object; });
  if (overrun)
    runtime_.log().LogError(fmt::format("OnDestroy kept destroying more objects: after {} rounds in one frame the "
                                        "rest is destroyed at the end of the next frame",
                                        kDestroyRoundsPerFrame));
}

bool Teardown::RunDueRound(double now) {
  const auto isDue = [now](const PendingDestroy& p) { return p.due <= now + 1e-9; };
  if (std::none_of(queue_.begin(), queue_.end(), isDue)) return false;
  // The due ones move to a list of their own (its storage reused from round to round; taken while
  // in use, so a round started from a hook would build its own); the rest keep their order.
  std::vector<PendingDestroy> due = std::move(dueScratch_);
  due.clear();
  size_t kept = 0;
  for (PendingDestroy& p : queue_) {
    if (isDue(p)) due.push_back(std::move(p));
    else queue_[kept++] = std::move(p);
  }
  queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(kept), queue_.end());
  for (PendingDestroy& p : due) {
    Object* object = p.object.Get();
    if (!object) continue;
    if (auto* go = dynamic_cast<GameObject*>(object)) DestroyNow(*go);
    else if (auto* c = dynamic_cast<Component*>(object)) DestroyNow(*c);
  }
  due.clear();
  dueScratch_ = std::move(due);
  return true;
}

void Teardown::DestroyNow(GameObject& object) {
  // From here the tree is fixed (see Transform::SetParent and the runtime's clone parents): what its
  // hooks try to add is refused or placed elsewhere, what they try to take out stays and dies with it.
  if (object.destroyPending_) return;
  const TeardownDepth guard(depth_);
  // The tree's list takes the kept storage (a destruction started from a hook builds its own).
  std::vector<Ref<GameObject>> tree = std::move(treeScratch_);
  tree.clear();
  VisitTree(object, [&tree](GameObject& o) {
    o.destroyPending_ = true;
    tree.emplace_back(o);
    return TreeStep::Descend;
  });
  RunDestroyHooks(tree);
  if (tree.front()) {
    for (const Ref<GameObject>& o : tree)
      if (o)
        for (const auto& c : o->components_) runtime_.Retire(*c);
    GameObject& root = *tree.front();
    ChildList& owner = root.parent_ ? root.parent_->children_ : root.scene_->roots_;
    owner.Take(root);
  }
  tree.clear();
  treeScratch_ = std::move(tree);
}

void Teardown::RunDestroyHooks(const std::vector<Ref<GameObject>>& tree) {
  // Hooks cannot free or restructure the fixed tree, so its objects are re-checked by Ref and their
  // component lists re-read by index after every call.
  for (const Ref<GameObject>& o : tree)
    for (size_t i = 0; o && i < o->components_.size(); ++i) runtime_.SyncEnabled(*o->components_[i]);
  for (const Ref<GameObject>& o : tree)
    for (size_t i = 0; o && i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.awake_ && !c.destroyed_) SendOnDestroy(c);
    }
}

void Teardown::DestroyNow(Component& component) {
  GameObject& object = component.gameObject();
  if (&component == &object.transform() || component.dying_) return;
  Ref<Component> ref(component);
  DestroyDetached(component);
  if (!ref) return;
  auto& list = object.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
  if (it != list.end()) list.erase(it);
}

void Teardown::DestroyDetached(Component& component) {
  const TeardownDepth guard(depth_);
  Ref<Component> ref(component);
  component.dying_ = true;
  runtime_.SyncEnabled(component);
  if (ref && component.awake_ && !component.destroyed_) SendOnDestroy(component);
  if (ref) runtime_.Retire(component);
}

void Teardown::DestroyScenes(const std::vector<Scene*>& scenes) {
  // OnDestroy may create objects in a scene being unloaded ("leave an explosion behind"). They belong to
  // the dying scene and are destroyed with it, hooks and all, round after round; a scene still filling
  // after many rounds is sealed: what is created in it from then on never wakes and is freed silently.
  for (Scene* scene : scenes) scene->closing_ = true;
  for (int round = 0;; ++round) {
    bool any = false;
    for (Scene* scene : scenes)
      for (GameObject* root : scene->GetRootGameObjects()) {
        any = true;
        DestroyNow(*root);
      }
    if (!any) break;
    if (round == kRoundsBeforeSeal) Seal(scenes);
  }
}

void Teardown::Seal(const std::vector<Scene*>& scenes) {
  for (Scene* scene : scenes) {
    scene->sealed_ = true;
    if (scene->RootCount())
      runtime_.log().LogError(fmt::format(
          "objects kept spawning in OnDestroy while scene \"{}\" unloaded; later ones are freed without waking",
          scene->Name()));
  }
}

}  // namespace engine
