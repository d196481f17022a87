/*
 * Owns the engine's subsystems and drives them: it builds them once, steps them frame by frame,
 * and creates, wakes and destroys game objects. Step fixes the order of a frame, from a pending
 * scene load through the clock, fixed steps, hooks and rendering to the destroy queue. A new tree
 * goes through Initialise, which settles its activation and then wakes it; later changes of
 * activation or enabled state end in SyncEnabled. Hooks can re-enter this code and destroy what it
 * is working on, so loops over objects hold Refs, and shared scratch buffers are moved out of
 * their members while in use.
 */
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/TreeVisit.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Screen.h"
#include "platform/runtime/GuardedCall.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
#include "platform/runtime/TreeCloner.h"
#include "platform/services/Analytics.h"
#include "platform/services/Culture.h"
#include "platform/services/EventBus.h"
#include "platform/services/Haptics.h"
#include "platform/services/Localization.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/ProgressDatabase.h"
#include "platform/services/SaveFileStore.h"
#include "platform/services/SocialSdk.h"
#include "platform/tween/TweenSystem.h"

namespace engine {

namespace {
Runtime* current = nullptr;
}

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)), random_(options_.seed), scheduler_(time_, log_), teardown_(*this) {
  if (current) throw std::logic_error("only one Runtime may exist at a time");
  // Published before the subsystems are built, so code that runs during their construction can
  // already call Current().
  current = this;
  log_.SetEcho(options_.echoLog);
  content_ = std::make_unique<Content>(*this, options_.contentDir);
  // The preference and save stores are built on this database, so it has to exist before them.
  database_ = std::make_unique<ProgressDatabase>(options_.dataDir, log_);
  prefs_ = std::make_unique<PreferenceStore>(*database_);
  saves_ = std::make_unique<SaveFileStore>(*database_);
  events_ = std::make_unique<EventBus>();
  analytics_ = std::make_unique<Analytics>(options_.dataDir, log_);
  haptics_ = std::make_unique<Haptics>();
  social_ = std::make_unique<SocialSdk>(log_);
  localization_ = std::make_unique<Localization>(log_);
  bool knownCulture = true;
  culture_ = std::make_unique<Culture>(Culture::FromName(options_.culture, &knownCulture));
  if (!knownCulture) log_.LogWarning(fmt::format("unknown culture \"{}\"; using {}", options_.culture, culture_->Name()));
  screen_ = std::make_unique<Screen>(*this);
  input_ = std::make_unique<Input>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
  physics_ = std::make_unique<PhysicsSystem>(*this);
  navigation_ = std::make_unique<NavigationSystem>(*this);
  animation_ = std::make_unique<AnimationSystem>();
  tweens_ = std::make_unique<TweenSystem>(*this);
  audio_ = std::make_unique<AudioSystem>(*this);
  LoadSettings();
}

Runtime::~Runtime() {
  // Scenes first: their components' OnDestroy may still reach every subsystem.
  teardown_.DestroyScenes(scenes_->LoadedScenes());
  scenes_.reset();
  // Cleared only after the scenes are gone, so Current() still works inside OnDestroy.
  current = nullptr;
}

Runtime& Runtime::Current() {
  if (!current) throw std::logic_error("no Runtime exists");
  return *current;
}

bool Runtime::HasCurrent() { return current != nullptr; }

// Assigns into the existing object rather than replacing it, so references to it stay valid and
// see the new culture.
void Runtime::SetCulture(const Culture& culture) { *culture_ = culture; }

void Runtime::LoadSettings() {
  if (options_.contentDir.empty()) return;
  std::vector<ContentError> errors;
  if (content_->Exists("physics"))
    if (auto doc = content_->ReadJson("physics", errors)) physicsSettings_.Load(*doc, "physics.json", errors);
  scenes_->SetBuildList(content_->ReadBuildList(errors));
  localization_->Load(content_->Root());
  for (const ContentError& e : errors) log_.LogError(e.ToString());
}

// ---------------------------------------------------------------- frame

void Runtime::Step() { Step(options_.frameDelta); }

void Runtime::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

void Runtime::StepSeconds(float seconds) {
  // Rounds up to whole frames. With a frame of 0.02 s, 0.05 s gives ceil(2.4999) = 3 frames; the
  // 1e-4 keeps a quotient that rounding left at 50.00001 from costing a 51st.
  StepFrames(static_cast<int>(std::ceil(seconds / options_.frameDelta - 1e-4)));
}

void Runtime::SanitiseClock(float& unscaledDelta) {
  // Written fields are put right here, once a frame, so no value makes the frame endless or the clock NaN.
  if (!std::isfinite(unscaledDelta) || unscaledDelta < 0.f) {
    log_.LogWarning(fmt::format("a frame of {} s was taken as 0 s", unscaledDelta));
    unscaledDelta = 0.f;
  }
  if (std::isnan(time_.timeScale)) {
    log_.LogError("the time scale was NaN; it is 1 again");
    time_.timeScale = 1.f;
  }
  time_.SetTimeScale(time_.timeScale);
  // A step of 0 would never drain the accumulator in RunFixedSteps. With a cap of 1/3 s, the floor
  // of 1e-4 still keeps a frame to roughly 3300 steps.
  if (!std::isfinite(time_.fixedDeltaTime) || time_.fixedDeltaTime < 1e-4f) {
    log_.LogError(fmt::format("a fixed step of {} s was refused; it is 0.02 s again", time_.fixedDeltaTime));
    time_.fixedDeltaTime = 0.02f;
  }
  // The cap has to be finite and at least one fixed step long: a fixed step of 0.5 s gives a cap
  // of 0.5 s, one of 0.02 s gives 1/3 s.
  if (!std::isfinite(time_.maximumDeltaTime) || time_.maximumDeltaTime < time_.fixedDeltaTime)
    time_.maximumDeltaTime = std::max(1.f / 3.f, time_.fixedDeltaTime);
}

void Runtime::Step(float unscaledDelta) {
  ++time_.frameCount;
  // Applied before the clock moves, so whatever runs during the load sees the new frameCount but
  // still the last frame's time.
  scenes_->ApplyPendingLoad();

  SanitiseClock(unscaledDelta);
  time_.unscaledDeltaTime = unscaledDelta;
  // Real time takes the whole delta, uncapped. A 0.1 s frame at scale 10 adds 0.1 s here, while a
  // cap of 1/3 s lets game time advance by 1/3 s instead of 1 s.
  time_.unscaledTime += unscaledDelta;
  // The cap applies after scaling, so a large scale cannot ask for more fixed steps than one long frame.
  time_.deltaTime = std::min(unscaledDelta * time_.timeScale, time_.maximumDeltaTime);
  time_.time += time_.deltaTime;

  RunFixedSteps();
  input_->BeginFrame();
  // Placed before the Update pass, so an active, enabled component that joined during the fixed
  // steps gets its Start before its first Update.
  frameLists_.StartPass();
  frameLists_.Pass(FrameHook::Update);
  scheduler_.Run();
  // Runs between the two passes, so Update can steer the animation and LateUpdate sees the result
  // in the same frame.
  animation_->Update(time_.deltaTime);
  frameLists_.Pass(FrameHook::LateUpdate);
  tweens_->Update();
  audio_->Update();
  if (render_) render_();
  // Comes after the frame's passes and the render callback. Compacting follows it, so holes left
  // by components retired here are closed in the same frame.
  teardown_.ProcessQueue(time_.time);
  frameLists_.Compact();
}

void Runtime::RunFixedSteps() {
  // Fixed steps put their own length into deltaTime for the hooks they run, so the frame's value
  // is kept here and restored for Update.
  const float frameDelta = time_.deltaTime;
  fixedAccumulator_ += frameDelta;
  // What is left over carries into the next frame: with frames of 0.03 s and a step of 0.02 s, the
  // first frame runs one step and keeps 0.01 s, the second runs two. The 1e-7 counts a step that
  // rounding left a hair short, so the accumulator may end slightly below zero.
  while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    frameLists_.Pass(FrameHook::FixedUpdate);
    physics_->FixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }
  time_.deltaTime = frameDelta;
}

size_t Runtime::FrameListSize(FrameHook hook) const { return frameLists_.Size(hook); }

// ---------------------------------------------------------------- objects

namespace {
// Refusals for a clone's parent: a dying tree takes no newcomers, a template no live objects. The clone
// then goes to the root of the parent's scene (the active scene for a template).
Transform* AcceptedParent(Runtime& runtime, const GameObject& original, Transform* parent) {
  if (!parent) return nullptr;
  const GameObject& p = parent->gameObject();
  if (!p.IsBeingDestroyed() && !p.IsDormant()) return parent;
  runtime.log().LogError(fmt::format("a clone of \"{}\" cannot go under \"{}\": {}; it is placed at the scene root",
                                     original.Name(), p.Name(),
                                     p.IsBeingDestroyed() ? "\"" + p.Name() + "\" is being destroyed"
                                                          : std::string("it belongs to a template")));
  return nullptr;
}
}  // namespace

GameObject& Runtime::CreateGameObject(std::string name, Scene* scene) {
  GameObject& created = CreateUninitialised(scene ? *scene : scenes_->GetActiveScene(), nullptr, std::move(name));
  Initialise(created);
  return created;
}

GameObject& Runtime::CreateUninitialised(Scene& scene, GameObject* parent, std::string name) {
  return TreeCloner::CreateUninitialised(scene, parent, std::move(name));
}

GameObject& Runtime::CloneTree(const GameObject& original, Scene& scene, GameObject* parent, CloneMap& map) {
  TreeCloner::Buffers buffers = std::move(cloneBuffers_);
  GameObject& clone = TreeCloner(map, buffers).Clone(original, scene, parent);
  cloneBuffers_ = std::move(buffers);
  return clone;
}

GameObject& Runtime::InstantiateInto(const GameObject& original, Transform* parent,
                                     const std::pair<Vector3, Quaternion>* pose, CloneMap& map) {
  Transform* accepted = AcceptedParent(*this, original, parent);
  Scene& scene = accepted                               ? accepted->gameObject().scene()
                 : parent && !parent->gameObject().IsDormant() ? parent->gameObject().scene()
                                                               : scenes_->GetActiveScene();
  GameObject& clone = CloneTree(original, scene, accepted ? &accepted->gameObject() : nullptr, map);
  // Set before Initialise, so Awake and OnEnable already find the clone in its final place.
  if (pose) clone.transform().SetPositionAndRotation(pose->first, pose->second);
  Initialise(clone);
  return clone;
}

GameObject& Runtime::Instantiate(const GameObject& original, Transform* parent) {
  // Awake hooks run inside InstantiateInto and may instantiate again. With the map moved out, the
  // inner call clears and fills another one and leaves this one intact.
  CloneMap map = std::move(cloneMap_);
  map.Clear();
  GameObject& clone = InstantiateInto(original, parent, nullptr, map);
  cloneMap_ = std::move(map);
  return clone;
}

GameObject& Runtime::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                                 Transform* parent) {
  CloneMap map = std::move(cloneMap_);
  map.Clear();
  const std::pair<Vector3, Quaternion> pose{position, rotation};
  GameObject& clone = InstantiateInto(original, parent, &pose, map);
  cloneMap_ = std::move(map);
  return clone;
}

Component& Runtime::InstantiateComponent(const Component& component, Transform* parent,
                                         const std::pair<Vector3, Quaternion>* pose) {
  CloneMap map = std::move(cloneMap_);
  map.Clear();
  InstantiateInto(component.gameObject(), parent, pose, map);
  // The map leads from originals to their clones, so looking up the component passed in finds its
  // counterpart in the new tree. Hooks have already run by now, which is why the map had to be
  // this call's own.
  Component& clone = *static_cast<Component*>(map.Remap(const_cast<Component*>(&component)));
  cloneMap_ = std::move(map);
  return clone;
}

void Runtime::Initialise(GameObject& root) {
  // Nobody has observed a fresh tree's activation yet, so settle it without callbacks.
  std::vector<GameObject*> settled = std::move(settledScratch_);
  settled.clear();
  // A root without a parent counts as standing under an active one. The collected list itself is
  // not used; the walk is needed for the activation state that waking reads below.
  root.CollectActivationChanges(!root.parent_ || root.parent_->activeInHierarchy_, settled);
  settledScratch_ = std::move(settled);
  std::vector<Ref<GameObject>> order = std::move(wakeScratch_);
  order.clear();
  // The whole tree is marked and listed before the first hook runs, so an Awake that adds, moves
  // or destroys objects cannot disturb the walk. Objects freed meanwhile read as null below and
  // are skipped.
  VisitTree(root, [&order](GameObject& o) {
    o.initialised_ = true;
    order.emplace_back(o);
    return TreeStep::Descend;
  });
  if (root.CanWake())
    for (const Ref<GameObject>& o : order)
      if (o && o->activeInHierarchy_) Wake(*o);
  order.clear();
  wakeScratch_ = std::move(order);
}

void Runtime::Join(Component& component) {
  // Set before Awake is called: if Awake leads back into Wake, for example by switching its object
  // off and on, the component is not awakened twice.
  component.awake_ = true;
  frameLists_.Join(component);
}

void Runtime::SyncEnabled(Component& component) {
  // OnEnable and OnDisable follow the change from what the component was last told, never the flags as
  // a hook left them mid-way: they alternate strictly, and the last one matches the state.
  const GameObject& object = *component.gameObject_;
  const bool enabled = component.awake_ && component.enabled_ && !component.dying_ && object.activeInHierarchy_ &&
                       !object.destroyPending_;
  if (enabled == component.enableSent_) return;
  // Recorded before the hook runs, because the hook may change the state and come back here. An
  // OnEnable that disables its own component gets OnDisable nested inside it, and nothing is left
  // to send when the outer call returns.
  component.enableSent_ = enabled;
  if (enabled) GuardedCall(component, "OnEnable", [&component] { component.OnEnable(); });
  else GuardedCall(component, "OnDisable", [&component] { component.OnDisable(); });
}

void Runtime::Wake(GameObject& object) {
  // Hooks may unload the object's scene: it is re-checked by Ref, its components re-read by index.
  const Ref<GameObject> self(object);
  for (size_t i = 0; self && i < object.components_.size(); ++i) {
    // Checked before each component, since a hook of an earlier one may have switched the object
    // off. Components not reached stay asleep until the object is activated again.
    if (!object.activeInHierarchy_ || !object.CanWake()) return;
    Component& c = *object.components_[i];
    const Ref<Component> ref(c);
    if (!c.awake_) {
      Join(c);
      GuardedCall(c, "Awake", [&c] { c.Awake(); });
    }
    // Awake may have destroyed the component, so the Ref is asked before it is touched. A
    // component that was already awake skips straight to this step and only gets its OnEnable.
    if (ref) SyncEnabled(c);
  }
}

void Runtime::OnComponentAdded(Component& component) {
  GameObject& object = component.gameObject();
  // On an inactive object the component stays asleep; Wake picks it up once the object becomes
  // active.
  if (!object.activeInHierarchy_ || !object.CanWake()) return;
  Join(component);
  Ref<Component> ref(component);
  GuardedCall(component, "Awake", [&component] { component.Awake(); });
  if (ref) SyncEnabled(component);
}

// The state is read from the component, so enabled_ must already hold the new value when this is
// called.
void Runtime::SetComponentEnabled(Component& component, bool) { SyncEnabled(component); }

void Runtime::OnActivationChanged(GameObject& root, bool parentActive) {
  std::vector<GameObject*> changed = std::move(settledScratch_);
  changed.clear();
  root.CollectActivationChanges(parentActive, changed);
  std::vector<Ref<GameObject>> objects = std::move(activatedScratch_);
  objects.assign(changed.begin(), changed.end());
  settledScratch_ = std::move(changed);  // handed back before any hook runs
  // Each object is treated by its state now, not by the one it had when collected. If an earlier
  // hook switched it again, the nested call has already told its components, and SyncEnabled finds
  // nothing to send.
  for (const Ref<GameObject>& ref : objects) {
    GameObject* o = ref.Get();
    if (!o) continue;
    if (o->activeInHierarchy_) {
      Wake(*o);
      continue;
    }
    // Copied as Refs, because an OnDisable may add or destroy components and so change the
    // object's own list during the loop.
    std::vector<Ref<Component>> components = std::move(componentScratch_);
    components.clear();
    for (const auto& c : o->components_) components.emplace_back(c.get());
    for (const Ref<Component>& c : components) {
      if (!c) continue;
      // Routines stop before OnDisable is sent. The flag is read again for each component, since
      // an earlier OnDisable may have reactivated the object, and then the routines must go on.
      // Disabling just a component does not come this way and stops none.
      if (!o->activeInHierarchy_) scheduler_.StopAll(*c);
      SyncEnabled(*c);
    }
    components.clear();
    componentScratch_ = std::move(components);
  }
  objects.clear();
  activatedScratch_ = std::move(objects);
}

void Runtime::Destroy(Object& object, float delay) {
  if (auto* transform = dynamic_cast<Transform*>(&object)) {
    log_.LogError(fmt::format("a Transform cannot be destroyed on its own (object \"{}\")",
                              transform->gameObject().Name()));
    return;
  }
  auto* go = dynamic_cast<GameObject*>(&object);
  auto* component = dynamic_cast<Component*>(&object);
  if (!go && !component) {
    log_.LogError(fmt::format("{} \"{}\" is a data asset: assets live as long as the content and cannot be destroyed",
                              object.Type().Name(), object.Name()));
    return;
  }
  const GameObject& owner = go ? *go : component->gameObject();
  if (owner.IsDormant()) {
    log_.LogError(fmt::format("\"{}\" is part of a template: templates cannot be destroyed, only their clones",
                              object.Name().empty() ? owner.Name() : object.Name()));
    return;
  }
  if (std::isnan(delay)) delay = 0.f;
  // The due time is in game time: at time 10 a delay of 1.5 falls due at 11.5, and a negative one
  // at 10. A time scale of 0 therefore holds delayed destruction back.
  teardown_.Queue(object, time_.time + std::max(0.f, delay));
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
  // Only root objects survive loads on their own, as in the usual component engines: moving a child's
  // whole root would take every sibling along.
  if (object.parent_) {
    log_.LogWarning(fmt::format("DontDestroyOnLoad needs a root object; \"{}\" is a child of \"{}\" and stays",
                                object.Name(), object.parent_->Name()));
    return;
  }
  scenes_->MoveGameObjectToScene(object, scenes_->PersistentScene());
}

void Runtime::DestroyNow(GameObject& object) { teardown_.DestroyNow(object); }
void Runtime::DestroyNow(Component& component) { teardown_.DestroyNow(component); }
void Runtime::DestroyDetached(Component& component) { teardown_.DestroyDetached(component); }
void Runtime::DestroyScenes(const std::vector<Scene*>& scenes) { teardown_.DestroyScenes(scenes); }

// The frame lists keep raw pointers, so this must run before the component is freed, or a later
// pass would visit dead memory.
void Runtime::Retire(Component& component) {
  scheduler_.StopAll(component);
  frameLists_.Retire(component);
}

}  // namespace engine
