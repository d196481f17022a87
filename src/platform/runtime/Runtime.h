#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Ref.h"
#include "platform/object/TypeInfo.h"
#include "platform/runtime/FrameLists.h"
#include "platform/runtime/PhysicsSettings.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Teardown.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/TreeCloner.h"
#include "platform/services/DebugLog.h"

namespace engine {

class Component;
class Content;
class GameObject;
class Scene;
class SceneManager;
class Transform;
class CloneMap;
// Subsystems
class PhysicsSystem;
class NavigationSystem;
class AnimationSystem;
class Input;
class Screen;
class TweenSystem;
class AudioSystem;
// Services
class ProgressDatabase;
class PreferenceStore;
class SaveFileStore;
class EventBus;
class Analytics;
class Haptics;
class SocialSdk;
class Localization;
class Culture;

struct RuntimeOptions {
  std::string contentDir;            // empty: no content (objects built in code)
  std::string dataDir = ":memory:";  // where progress.sqlite and analytics.jsonl live
  std::uint32_t seed = 1;
  float frameDelta = 1.f / 60.f;     // the simulated clock's frame time
  bool echoLog = false;              // debug log lines also to stderr
  bool windowed = false;             // OpenAL and the renderer instead of the null devices
  std::string culture = "en-US";     // number formatting; never taken from the machine's locale
};

// Owns every subsystem and runs the frame. One per process at a time; Current() is it.
//
// Frame order: pending scene load; fixed steps (FixedUpdate, physics step, trigger and collision
// callbacks); input; Start of new components, then Update; timed calls and routines; animators;
// LateUpdate; tweens; audio; render; end-of-frame destruction.
class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;

  static Runtime& Current();
  static bool HasCurrent();

  // One frame of the simulated clock, or of the given real duration.
  void Step();
  void Step(float unscaledDelta);
  void StepFrames(int frames);
  void StepSeconds(float seconds);  // whole frames of the simulated clock covering the duration

  const RuntimeOptions& Options() const { return options_; }
  Time& time() { return time_; }
  Random& random() { return random_; }
  DebugLog& log() { return log_; }
  Scheduler& scheduler() { return scheduler_; }
  PhysicsSettings& physicsSettings() { return physicsSettings_; }
  Content& content() { return *content_; }
  SceneManager& scenes() { return *scenes_; }
  PhysicsSystem& physics() { return *physics_; }
  NavigationSystem& navigation() { return *navigation_; }
  AnimationSystem& animation() { return *animation_; }
  Input& input() { return *input_; }
  Screen& screen() { return *screen_; }
  TweenSystem& tweens() { return *tweens_; }
  AudioSystem& audio() { return *audio_; }
  PreferenceStore& prefs() { return *prefs_; }
  SaveFileStore& saves() { return *saves_; }
  EventBus& events() { return *events_; }
  Analytics& analytics() { return *analytics_; }
  Haptics& haptics() { return *haptics_; }
  SocialSdk& social() { return *social_; }
  Localization& localization() { return *localization_; }
  Culture& culture() { return *culture_; }
  void SetCulture(const Culture& culture);

  // Window mode draws the scene here, after the tweens.
  void SetRenderCallback(std::function<void()> render) { render_ = std::move(render); }

  // Objects. A new object goes to the active scene unless a scene or parent is given. One created in a
  // scene that is unloading (from OnDisable or OnDestroy) belongs to that scene and is destroyed with it.
  GameObject& CreateGameObject(std::string name, Scene* scene = nullptr);
  // Clones a tree (a template or a live object); its references into itself point to the copies. Under
  // a parent the clone keeps the original's local pose. A parent whose destruction has begun, or one in
  // a template, is refused (logged) and the clone goes to the scene root instead.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);
  template <class T>
  T& Instantiate(const T& component, Transform* parent = nullptr) {
    return static_cast<T&>(InstantiateComponent(component, parent, nullptr));
  }
  template <class T>
  T& Instantiate(const T& component, const Vector3& position, const Quaternion& rotation,
                 Transform* parent = nullptr) {
    const std::pair<Vector3, Quaternion> pose{position, rotation};
    return static_cast<T&>(InstantiateComponent(component, parent, &pose));
  }
  // Takes effect at the end of the frame (after delay seconds of game time); until then the object
  // still reads as present. Templates and data assets cannot be destroyed: that is logged as an error.
  void Destroy(Object& object, float delay = 0.f);
  // Keeps a root object and its tree alive across scene loads; a child object is refused with a warning.
  void DontDestroyOnLoad(GameObject& object);

  // Diagnostics: how many components a per-frame pass visits (FixedUpdate, Update or LateUpdate).
  size_t FrameListSize(FrameHook hook) const;

 private:
  // The object model, the scene manager and the content loader drive the lifecycle through these.
  friend class Component;
  friend class GameObject;
  friend class SceneManager;
  friend class Content;
  friend class DocumentLoader;
  friend class Teardown;

  // A bare object for a document being read; it wakes with its tree in Initialise.
  GameObject& CreateUninitialised(Scene& scene, GameObject* parent, std::string name = "GameObject");
  // Copies a tree without waking it (see TreeCloner).
  GameObject& CloneTree(const GameObject& original, Scene& scene, GameObject* parent, CloneMap& map);
  // Marks a freshly built or cloned tree as complete and wakes its active part.
  void Initialise(GameObject& root);
  // Settles the activation of a live tree whose own or parent's flag changed, sending the hooks.
  void OnActivationChanged(GameObject& root, bool parentActive);
  void OnComponentAdded(Component& component);
  void SetComponentEnabled(Component& component, bool enabled);
  // Frees a tree now, after OnDisable and OnDestroy of its components.
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  // Runs the destruction hooks of a component already taken off its object (a replaced Transform).
  void DestroyDetached(Component& component);
  // Destroys every object of the scenes, including whatever their hooks create in them meanwhile.
  void DestroyScenes(const std::vector<Scene*>& scenes);
  // Takes a component that is about to be freed out of the frame's lists.
  void Retire(Component& component);
  // Whether destruction hooks are running (a scene cannot be unloaded from inside them).
  bool InTeardown() const { return teardown_.Running(); }
  // Sends OnEnable or OnDisable if the component's state differs from what it was last told.
  void SyncEnabled(Component& component);
  void Join(Component& component);

  Component& InstantiateComponent(const Component& component, Transform* parent,
                                  const std::pair<Vector3, Quaternion>* pose);
  GameObject& InstantiateInto(const GameObject& original, Transform* parent,
                              const std::pair<Vector3, Quaternion>* pose, CloneMap& map);
  void Wake(GameObject& object);
  void RunFixedSteps();
  void SanitiseClock(float& unscaledDelta);
  void LoadSettings();

  RuntimeOptions options_;
  Time time_;
  Random random_;
  DebugLog log_;
  Scheduler scheduler_;
  PhysicsSettings physicsSettings_;
  std::unique_ptr<Content> content_;
  std::unique_ptr<ProgressDatabase> database_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<SaveFileStore> saves_;
  std::unique_ptr<EventBus> events_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<Haptics> haptics_;
  std::unique_ptr<SocialSdk> social_;
  std::unique_ptr<Localization> localization_;
  std::unique_ptr<Culture> culture_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<PhysicsSystem> physics_;
  std::unique_ptr<NavigationSystem> navigation_;
  std::unique_ptr<AnimationSystem> animation_;
  std::unique_ptr<TweenSystem> tweens_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<SceneManager> scenes_;
  std::function<void()> render_;

  FrameLists frameLists_;
  Teardown teardown_;
  double fixedAccumulator_ = 0.0;

  // Lists that clones and wake-ups work in, kept for their storage. Each is taken while in use (moved
  // out, handed back after), so a clone or wake-up started from a hook meanwhile builds its own.
  CloneMap cloneMap_;
  TreeCloner::Buffers cloneBuffers_;
  std::vector<GameObject*> settledScratch_;
  std::vector<Ref<GameObject>> wakeScratch_, activatedScratch_;
  std::vector<Ref<Component>> componentScratch_;
};

}  // namespace engine
