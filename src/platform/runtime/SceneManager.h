#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/runtime/Scene.h"

namespace engine {

class Runtime;
class GameObject;

// The build's scene list, the active scene and scene loads, which take effect at the start of the next
// frame.
class SceneManager {
 public:
  explicit SceneManager(Runtime& runtime);
  ~SceneManager();

  void SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
  const std::vector<std::string>& BuildList() const { return buildList_; }
  int SceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
  int BuildIndexOf(const std::string& name) const;  // -1 when not in the build

  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  bool HasPendingLoad() const { return pending_.has_value(); }

  Scene& GetActiveScene() const { return *active_; }
  Scene& PersistentScene() const { return *persistent_; }
  Scene& TemplateScene() const { return *templates_; }
  // A further scene, for example one with its own physics world; it lives until unloaded.
  Scene& CreateScene(const std::string& name, LocalPhysicsMode physics = LocalPhysicsMode::None);
  void UnloadScene(Scene& scene);
  std::vector<Scene*> LoadedScenes() const;

  // Called when a loaded scene has replaced the active one, before its objects wake.
  void AddSceneLoadedListener(std::function<void(Scene&)> listener) { listeners_.push_back(std::move(listener)); }
  // Called when a scene goes (replaced by a load, or unloaded), after its objects were destroyed.
  void AddSceneUnloadedListener(std::function<void(Scene&)> listener) {
    unloadedListeners_.push_back(std::move(listener));
  }
  // Moves a root object and its children to another scene (for example one with its own physics
  // world); a child object cannot move on its own.
  void MoveGameObjectToScene(GameObject& object, Scene& scene);

  // The frame's first phase: performs the pending load. False when the scene could not be read (the
  // errors are logged and the current scene stays).
  bool ApplyPendingLoad();

 private:
  Runtime& runtime_;
  std::vector<std::string> buildList_;
  std::optional<std::variant<std::string, int>> pending_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> templates_;
  std::vector<std::unique_ptr<Scene>> extra_;
  std::vector<std::function<void(Scene&)>> listeners_;
  std::vector<std::function<void(Scene&)>> unloadedListeners_;
};

}  // namespace engine
