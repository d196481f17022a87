/*
 * Keeps the runtime's scenes and swaps the active one. A load request is only stored;
 * ApplyPendingLoad later resolves it against the build list, builds the new scene aside and
 * replaces the active one only if that worked. Scenes made in code live in a list of their own and
 * are unloaded at once. Both ways destroy the objects through the runtime first, so hooks and
 * listeners run while the old scene still exists.
 */
#include "platform/runtime/SceneManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/runtime/Runtime.h"

namespace engine {

SceneManager::SceneManager(Runtime& runtime)
    : runtime_(runtime),
      active_(std::make_unique<Scene>(runtime, "Untitled", -1, Scene::Kind::Normal, LocalPhysicsMode::None)),
      persistent_(std::make_unique<Scene>(runtime, "DontDestroyOnLoad", -1, Scene::Kind::Persistent,
                                          LocalPhysicsMode::None)),
      templates_(std::make_unique<Scene>(runtime, "Templates", -1, Scene::Kind::Templates, LocalPhysicsMode::None)) {}

SceneManager::~SceneManager() = default;

int SceneManager::BuildIndexOf(const std::string& name) const {
  auto it = std::find(buildList_.begin(), buildList_.end(), name);
  return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

// A later request replaces an earlier one, whether by name or by index; a bad one is reported only
// when the load is applied.
void SceneManager::LoadScene(const std::string& name) { pending_ = name; }
void SceneManager::LoadScene(int buildIndex) { pending_ = buildIndex; }

Scene& SceneManager::CreateScene(const std::string& name, LocalPhysicsMode physics) {
  extra_.push_back(std::make_unique<Scene>(runtime_, name, -1, Scene::Kind::Normal, physics));
  return *extra_.back();
}

// Only scenes from CreateScene are in extra_, so the call does nothing for the active, persistent
// and template scenes, nor for one already closing.
void SceneManager::UnloadScene(Scene& scene) {
  auto it = std::find_if(extra_.begin(), extra_.end(), [&](const auto& s) { return s.get() == &scene; });
  if (it == extra_.end() || scene.closing_) return;
  // Freeing a scene under a destruction in progress could free the very object whose hook asked.
  if (runtime_.InTeardown()) {
    runtime_.log().LogError(fmt::format("scene \"{}\" cannot be unloaded from OnDisable or OnDestroy", scene.Name()));
    return;
  }
  runtime_.DestroyScenes({&scene});
  for (auto& listener : unloadedListeners_) listener(scene);
  extra_.erase(it);
}

void SceneManager::MoveGameObjectToScene(GameObject& object, Scene& scene) {
  if (object.scene_ == &scene) return;
  if (object.parent_) {
    runtime_.log().LogError(fmt::format("\"{}\" is not a root object and cannot move to another scene", object.Name()));
    return;
  }
  if (object.IsBeingDestroyed()) {
    runtime_.log().LogError(fmt::format("\"{}\" is being destroyed and cannot move to another scene", object.Name()));
    return;
  }
  if (scene.IsDormant() || object.IsDormant()) {
    runtime_.log().LogError(fmt::format("\"{}\" cannot move into or out of the template scene", object.Name()));
    return;
  }
  Scene& from = *object.scene_;
  std::unique_ptr<GameObject> owned = from.roots_.Take(object);
  if (!owned) return;
  // Each object stores its own scene, so the whole tree is relabelled, not just the root.
  VisitTree(*owned, [&scene](GameObject& o) {
    o.scene_ = &scene;
    return TreeStep::Descend;
  });
  scene.roots_.push_back(std::move(owned));
  runtime_.physics().OnMovedToScene(object);
}

// The template scene is left out; the persistent one is always second.
std::vector<Scene*> SceneManager::LoadedScenes() const {
  std::vector<Scene*> scenes{active_.get(), persistent_.get()};
  for (const auto& s : extra_) scenes.push_back(s.get());
  return scenes;
}

bool SceneManager::ApplyPendingLoad() {
  if (!pending_) return true;
  const auto request = std::move(*pending_);
  // Cleared before any hook or listener runs, so a load they ask for waits for the next call, and
  // a failed load is not retried.
  pending_.reset();

  std::string name;
  if (const int* index = std::get_if<int>(&request)) {
    if (*index < 0 || *index >= SceneCountInBuildSettings()) {
      runtime_.log().LogError(fmt::format("no scene at build index {} (the build lists {})", *index, buildList_.size()));
      return false;
    }
    name = buildList_[*index];
  } else {
    name = std::get<std::string>(request);
  }
  const int buildIndex = BuildIndexOf(name);
  if (buildIndex < 0) {
    runtime_.log().LogError(fmt::format("scene \"{}\" is not in the build list", name));
    return false;
  }

  // Built in a local: on failure it is freed here and the active scene has not been touched.
  auto scene = std::make_unique<Scene>(runtime_, name, buildIndex, Scene::Kind::Normal, LocalPhysicsMode::None);
  std::vector<ContentError> errors;
  if (!runtime_.content().BuildScene(name, *scene, errors)) {
    for (const ContentError& e : errors) runtime_.log().LogError(e.ToString());
    runtime_.log().LogError(fmt::format("scene \"{}\" was not loaded", name));
    return false;
  }

  // active_ still refers to the old scene while its hooks and the unload listeners run; the
  // assignment below frees it.
  runtime_.DestroyScenes({active_.get()});
  for (auto& listener : unloadedListeners_) listener(*active_);
  active_ = std::move(scene);
  for (auto& listener : listeners_) listener(*active_);
  // Walks a copy of the roots, as waking objects may add more.
  for (GameObject* root : active_->GetRootGameObjects()) runtime_.Initialise(*root);
  return true;
}

}  // namespace engine
