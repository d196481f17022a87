#include "platform/object/GameObject.h"

#include <utility>

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"

namespace engine {

GRENADIER_REFLECT(GameObject) {}

GameObject::GameObject(std::string name, size_t componentCapacity) {
  SetName(std::move(name));
  components_.reserve(componentCapacity);
  auto transform = std::make_unique<Transform>();
  transform_ = transform.get();
  transform_->gameObject_ = this;
  components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
  // Descendants bottom-up without recursion (a tree may be thousands deep): emptying each object's
  // children after all of theirs means no destructor below reaches further down. Children go before
  // their parent, then components in reverse order of addition, the Transform last.
  if (!children_.empty()) {
    std::vector<GameObject*, small_blocks::Allocator<GameObject*>> order;  // a clone's few, recycled
    for (size_t i = 0; i < children_.size(); ++i) order.push_back(children_[i].get());
    for (size_t i = 0; i < order.size(); ++i)
      for (const auto& child : order[i]->children_) order.push_back(child.get());
    for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->children_.clear();
    children_.clear();
  }
  while (!components_.empty()) components_.pop_back();
}

Runtime& GameObject::runtime() const { return scene_->runtime(); }

void GameObject::SetLayer(int layer) {
  if ((layer & 31) == layer_) return;
  layer_ = layer & 31;
  // Physics reads layers where poses changed.
  transform().NoteChange();
}

bool GameObject::IsDormant() const { return !scene_ || scene_->IsDormant(); }

bool GameObject::CanWake() const { return !destroyPending_ && !IsDormant() && !scene_->sealed_; }

GameObject* GameObject::FindChild(const std::string& name) const {
  for (const auto& child : children_)
    if (child->Name() == name) return child.get();
  return nullptr;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component& added = *component;
  added.gameObject_ = this;
  if (auto* newTransform = dynamic_cast<Transform*>(&added)) {
    newTransform->CopyPoseFrom(transform());
    std::unique_ptr<Component> replaced = std::exchange(components_[0], std::move(component));
    transform_ = newTransform;
    // The old Transform leaves like any destroyed component; it is held here until its hooks are done.
    if (replaced->awake_) runtime().DestroyDetached(*replaced);
  } else {
    components_.push_back(std::move(component));
  }
  if (initialised_ && CanWake()) runtime().OnComponentAdded(added);
  return added;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActivation();
}

void GameObject::RefreshActivation() {
  const bool parentActive = !parent_ || parent_->activeInHierarchy_;
  // A live tree's hooks come from the runtime; a tree still being built or a template only settles.
  if (initialised_ && !IsDormant()) return runtime().OnActivationChanged(*this, parentActive);
  std::vector<GameObject*> changed;
  CollectActivationChanges(parentActive, changed);
}

void GameObject::CollectActivationChanges(bool parentActive, std::vector<GameObject*>& changed) {
  // A subtree whose state does not change is skipped.
  ::engine::VisitTree(*this, parentActive, [&changed](GameObject& o, bool& aboveActive) {
    const bool now = aboveActive && o.activeSelf_;
    if (now == o.activeInHierarchy_) return TreeStep::SkipChildren;
    o.activeInHierarchy_ = now;
    changed.push_back(&o);
    aboveActive = now;
    return TreeStep::Descend;
  });
}

}  // namespace engine
