#include "platform/object/GameObject.h"

#include <utility>

#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"

namespace engine {

GRENADIER_REFLECT(GameObject) {}

GameObject::GameObject(std::string name) {
  SetName(std::move(name));
  components_.push_back(std::make_unique<Transform>());
  components_[0]->gameObject_ = this;
}

GameObject::~GameObject() {
  // Children first, then components in reverse order of addition, the Transform last.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

Runtime& GameObject::runtime() const { return scene_->runtime(); }

Transform& GameObject::transform() const { return static_cast<Transform&>(*components_[0]); }

bool GameObject::IsDormant() const { return !scene_ || scene_->IsDormant(); }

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
    if (replaced->awake_) runtime().Retire(*replaced);
  } else {
    components_.push_back(std::move(component));
  }
  if (initialised_ && !IsDormant()) runtime().OnComponentAdded(added);
  return added;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActivation();
}

void GameObject::RefreshActivation() {
  std::vector<GameObject*> changed;
  CollectActivationChanges(!parent_ || parent_->activeInHierarchy_, changed);
  if (!changed.empty() && initialised_ && !IsDormant()) runtime().OnActivationChanged(changed);
}

void GameObject::CollectActivationChanges(bool parentActive, std::vector<GameObject*>& changed) {
  const bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  changed.push_back(this);
  for (const auto& child : children_) child->CollectActivationChanges(now, changed);
}

}  // namespace engine
