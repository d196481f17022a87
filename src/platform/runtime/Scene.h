#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/object/ChildList.h"

namespace engine {

class GameObject;
class Runtime;

enum class LocalPhysicsMode { None, Physics3D };

// A set of root objects. Besides the scenes of the build, the runtime keeps one for objects that
// survive scene loads and one, dormant, for loaded templates.
class Scene {
 public:
  enum class Kind { Normal, Persistent, Templates };

  Scene(Runtime& runtime, std::string name, int buildIndex, Kind kind, LocalPhysicsMode physics);
  ~Scene();
  Scene(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  Kind GetKind() const { return kind_; }
  bool IsDormant() const { return kind_ == Kind::Templates; }
  // A scene with its own physics world, stepped only by code.
  bool HasLocalPhysics() const { return physics_ == LocalPhysicsMode::Physics3D; }
  Runtime& runtime() const { return runtime_; }

  std::vector<GameObject*> GetRootGameObjects() const;
  size_t RootCount() const { return roots_.size(); }
  // The index-th root object, in GetRootGameObjects' order; for a walk that changes no roots.
  GameObject& Root(size_t index) const { return *roots_[index]; }

 private:
  friend class Runtime;
  friend class Teardown;
  friend class TreeCloner;
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;

  Runtime& runtime_;
  std::string name_;
  int buildIndex_;
  Kind kind_;
  LocalPhysicsMode physics_;
  ChildList roots_;
  bool closing_ = false;  // being unloaded: objects created in it now die with it
  bool sealed_ = false;   // unloading and spawning without end: objects created in it now never wake
};

}  // namespace engine
