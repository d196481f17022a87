#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/memory/SmallBlocks.h"
#include "platform/object/ChildList.h"
#include "platform/object/Component.h"
#include "platform/object/TypeInfo.h"
#include "platform/object/TreeVisit.h"

namespace engine {

class Component;
class Transform;
class Scene;
class Runtime;

// A scene object: name, layer, active flag, a Transform and an ordered list of components. The
// hierarchy owns its objects: a parent owns its children, a scene its roots.
class GameObject final : public Object {
  GRENADIER_OBJECT(GameObject, Object)

 public:
  // In the small blocks, like the object: a clone's list costs no heap allocation.
  using ComponentList = std::vector<std::unique_ptr<Component>, small_blocks::Allocator<std::unique_ptr<Component>>>;

  // componentCapacity: how many components the object is expected to hold, its Transform included
  // (a clone knows; its list is then sized once).
  explicit GameObject(std::string name, size_t componentCapacity = 1);
  ~GameObject() override;

  Scene& scene() const { return *scene_; }
  Runtime& runtime() const;
  Transform& transform() const { return *transform_; }

  int Layer() const { return layer_; }
  void SetLayer(int layer);
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Adds a component; on a live, active object it is awake (and enabled) before this returns. Adding a
  // Transform subtype replaces the Transform, keeping pose and hierarchy.
  template <class T>
  T& AddComponent() {
    return static_cast<T&>(AddComponent(std::make_unique<T>()));
  }
  Component& AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (T* t = Match<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (T* t = Match<T>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (includeInactive || o->activeInHierarchy_ || o->IsDormant())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // This object first, then its descendants depth first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitTree(includeInactive, [&found](const GameObject& o) { return (found = o.GetComponent<T>()) != nullptr; });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachComponentInChildren<T>(includeInactive, [&out](T& t) { out.push_back(&t); });
    return out;
  }
  // fn(T&) for each of GetComponentsInChildren's components in its order, without building the list;
  // fn must not free or restructure the tree.
  template <class T, class Fn>
  void ForEachComponentInChildren(bool includeInactive, Fn fn) const {
    VisitTree(includeInactive, [&fn](const GameObject& o) {
      for (const auto& c : o.components_)
        if (T* t = Match<T>(c.get())) fn(*t);
      return false;
    });
  }

  const ComponentList& Components() const { return components_; }
  GameObject* Parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  GameObject& Child(size_t index) const { return *children_.at(index); }
  // The direct child with this name, or null.
  GameObject* FindChild(const std::string& name) const;

  // Whether this object's tree has been given its fields and woken (false while a document is being
  // read, and always for templates).
  bool IsInitialised() const { return initialised_; }
  // Objects of templates: never awake, never updated.
  bool IsDormant() const;
  // Whether its destruction has begun (the end-of-frame pass or a scene unload is running its hooks).
  bool IsBeingDestroyed() const { return destroyPending_; }

 private:
  friend class ChildList;
  friend class Transform;
  friend class Component;
  friend class Runtime;
  friend class Teardown;
  friend class TreeCloner;
  friend class Scene;
  friend class SceneManager;

  template <class T>
  static T* Match(Component* c) {
    if constexpr (requires { T::StaticType(); }) {
      return c->Type().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  // Calls visit on this object and its descendants in depth-first child order, skipping inactive
  // subtrees unless asked; stops when visit returns true.
  template <class Visit>
  void VisitTree(bool includeInactive, Visit visit) const {
    ::engine::VisitTree(*this, [includeInactive, &visit](const GameObject& o) {
      if (!includeInactive && !o.activeInHierarchy_ && !o.IsDormant()) return TreeStep::SkipChildren;
      return visit(o) ? TreeStep::Stop : TreeStep::Descend;
    });
  }
  // Recomputes activeInHierarchy for this subtree and runs the enable/disable hooks that follow.
  void RefreshActivation();
  // Whether components of this object may wake now: not a template, not dying, not in a scene that has
  // stopped taking newcomers.
  bool CanWake() const;
  void CollectActivationChanges(bool parentActive, std::vector<GameObject*>& changed);

  Scene* scene_ = nullptr;
  GameObject* parent_ = nullptr;
  ChildList children_;
  ComponentList components_;  // components_[0] is the Transform
  Transform* transform_ = nullptr;                       // components_[0], typed: read on every pose query
  int layer_ = 0;
  size_t siblingSlot_ = SIZE_MAX;  // its place in its parent's (or scene's) ChildList
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool initialised_ = false;
  bool destroyPending_ = false;  // its tree's destruction has begun; the tree is fixed from then on
};

}  // namespace engine

namespace engine {
inline Transform& Component::transform() const { return gameObject_->transform(); }
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
}  // namespace engine
