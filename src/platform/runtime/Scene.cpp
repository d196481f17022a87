/*
 * Holds a scene's identity and its root objects, which it owns and frees from last to first.
 */
#include "platform/runtime/Scene.h"

#include "platform/object/GameObject.h"

namespace engine {

Scene::Scene(Runtime& runtime, std::string name, int buildIndex, Kind kind, LocalPhysicsMode physics)
    : runtime_(runtime), name_(std::move(name)), buildIndex_(buildIndex), kind_(kind), physics_(physics) {}

Scene::~Scene() {
  while (!roots_.empty()) roots_.pop_back();
}

// A snapshot: roots added or removed afterwards do not change the list being walked.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> roots;
  roots.reserve(roots_.size());
  for (const auto& root : roots_) roots.push_back(root.get());
  return roots;
}

}  // namespace engine
