#pragma once

// Destruction, in one place: the end-of-frame queue, whole trees, single components and the unloading
// of scenes. A tree's destruction first fixes the tree (nothing joins or leaves it from then on), then
// runs OnDisable and OnDestroy of its components, then frees it whole. Hooks may queue more
// destruction; what falls due goes in the same frame, up to a named number of rounds, after which the
// rest waits for the next frame and the overrun is logged. Objects created while a scene unloads die
// with it, round after round, until the scene is sealed.

#include <vector>

#include "platform/object/Ref.h"

namespace engine {

class Component;
class GameObject;
class Object;
class Runtime;
class Scene;

class Teardown {
 public:
  // Rounds of due destruction in one frame (OnDestroy destroying others) before the rest waits.
  static constexpr int kDestroyRoundsPerFrame = 16;
  // Rounds of a scene unload before objects created in it meanwhile are no longer woken.
  static constexpr int kRoundsBeforeSeal = 8;

  explicit Teardown(Runtime& runtime) : runtime_(runtime) {}

  void Queue(Object& object, double due);
  // Destroys everything due by `now`.
  void ProcessQueue(double now);

  // Frees a tree now, after OnDisable and OnDestroy of its components.
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  // Runs the destruction hooks of a component already taken off its object (a replaced Transform).
  void DestroyDetached(Component& component);
  // Destroys every object of the scenes, including whatever their hooks create in them meanwhile.
  void DestroyScenes(const std::vector<Scene*>& scenes);

  // Whether destruction hooks are running (a scene cannot be unloaded from inside them).
  bool Running() const { return depth_ > 0; }

 private:
  struct PendingDestroy {
    Ref<Object> object;
    double due;
  };

  // Destroys what is due; false when nothing was.
  bool RunDueRound(double now);
  void RunDestroyHooks(const std::vector<Ref<GameObject>>& tree);
  void Seal(const std::vector<Scene*>& scenes);
  static void SendOnDestroy(Component& component);

  Runtime& runtime_;
  std::vector<PendingDestroy> queue_;
  std::vector<PendingDestroy> dueScratch_;  // RunDueRound's list, kept for its storage
  std::vector<Ref<GameObject>> treeScratch_;  // DestroyNow's list, kept for its storage
  int depth_ = 0;
};

}  // namespace engine
