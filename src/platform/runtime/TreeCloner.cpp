// Tree copies as TreeCloner.h lays them out: read whole first, built breadth first, fields last.
#include "platform/runtime/TreeCloner.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Scene.h"

namespace engine {

// The new object is owned by its parent's child list, or by the scene's roots when parent is null.
// The returned reference outlives growth of that list, because only the unique_ptr moves and not
// the object.
GameObject& TreeCloner::CreateUninitialised(Scene& scene, GameObject* parent, std::string name,
                                            size_t componentCapacity) {
  auto object = std::make_unique<GameObject>(std::move(name), componentCapacity);
  GameObject& created = *object;
  created.scene_ = &scene;
  created.parent_ = parent;
  (parent ? parent->children_ : scene.roots_).push_back(std::move(object));
  return created;
}

// The list is its own queue: the loop walks it while children are appended. A root A with children
// B and C, and D under B, gives A, B, C, D with parents SIZE_MAX, 0, 0, 1. Parents are held as
// indices because push_back may move the nodes.
void TreeCloner::ReadTree(const GameObject& original) {
  std::vector<Node>& nodes = buffers_.nodes;
  nodes.assign(1, {&original, SIZE_MAX});
  for (size_t i = 0; i < nodes.size(); ++i)
    for (const auto& child : nodes[i].source->children_) nodes.push_back({child.get(), i});
}

GameObject& TreeCloner::Clone(const GameObject& original, Scene& scene, GameObject* parent) {
  ReadTree(original);
  const std::vector<Node>& nodes = buffers_.nodes;
  std::vector<GameObject*>& built = buffers_.built;
  built.assign(nodes.size(), nullptr);
  // CopyComponents only appends, so pairs left by an earlier clone must go first.
  buffers_.pairs.clear();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GameObject& source = *nodes[i].source;
    // A parent comes before its children in nodes, so its entry in built is already set here.
    GameObject* targetParent = nodes[i].parent == SIZE_MAX ? parent : built[nodes[i].parent];
    GameObject& target = CreateUninitialised(scene, targetParent, source.Name(), source.components_.size());
    built[i] = &target;
    target.layer_ = source.layer_;
    target.activeSelf_ = source.activeSelf_;
    map_.Add(&source, &target);
    CopyComponents(source, target);
  }
  for (const Pair& p : buffers_.pairs)
    p.source->Type().CopyFields(FieldSelf(*p.source), FieldSelf(*p.target), map_);
  Transform::AdvanceChangeClock();  // the copies' poses were written as fields
  return *built[0];
}

void TreeCloner::CopyComponents(const GameObject& source, GameObject& target) {
  // The first component is the Transform: the copy keeps its own, replaced when the source's is a
  // subclass (a RectTransform).
  for (const auto& component : source.components_) {
    Component* copy = nullptr;
    if (component.get() == source.components_[0].get()) {
      // Types are compared by the address of their descriptor.
      if (&component->Type() != &target.transform().Type()) {
        auto replacement = component->Type().Create();
        target.AddComponent(std::unique_ptr<Component>(static_cast<Component*>(replacement.release())));
      }
      // Fetched after the possible replacement, so that the map and the pairs refer to the
      // Transform the copy ends up with.
      copy = &target.transform();
    } else {
      auto created = component->Type().Create();
      if (!created) throw std::logic_error("cannot clone a component of type " + component->Type().Name());
      copy = &target.AddComponent(std::unique_ptr<Component>(static_cast<Component*>(created.release())));
    }
    copy->enabled_ = component->enabled_;
    map_.Add(component.get(), copy);
    buffers_.pairs.push_back({component.get(), copy});
  }
}

}  // namespace engine
