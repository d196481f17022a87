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
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"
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
    : options_(std::move(options)), random_(options_.seed), scheduler_(time_, log_) {
  if (current) throw std::logic_error("only one Runtime may exist at a time");
  current = this;
  log_.SetEcho(options_.echoLog);
  content_ = std::make_unique<Content>(*this, options_.contentDir);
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
  animation_ = std::make_unique<AnimationSystem>(*this);
  tweens_ = std::make_unique<TweenSystem>(*this);
  audio_ = std::make_unique<AudioSystem>(*this);
  LoadSettings();
}

Runtime::~Runtime() {
  // Scenes first: their components' OnDestroy may still reach every subsystem.
  DestroyScenes(scenes_->LoadedScenes());
  scenes_.reset();
  current = nullptr;
}

Runtime& Runtime::Current() {
  if (!current) throw std::logic_error("no Runtime exists");
  return *current;
}

bool Runtime::HasCurrent() { return current != nullptr; }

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
  if (!std::isfinite(time_.fixedDeltaTime) || time_.fixedDeltaTime < 1e-4f) {
    log_.LogError(fmt::format("a fixed step of {} s was refused; it is 0.02 s again", time_.fixedDeltaTime));
    time_.fixedDeltaTime = 0.02f;
  }
  if (!std::isfinite(time_.maximumDeltaTime) || time_.maximumDeltaTime < time_.fixedDeltaTime)
    time_.maximumDeltaTime = std::max(1.f / 3.f, time_.fixedDeltaTime);
}

void Runtime::Step(float unscaledDelta) {
  ++time_.frameCount;
  scenes_->ApplyPendingLoad();

  SanitiseClock(unscaledDelta);
  time_.unscaledDeltaTime = unscaledDelta;
  time_.unscaledTime += unscaledDelta;
  // The cap applies after scaling, so a large scale cannot ask for more fixed steps than one long frame.
  time_.deltaTime = std::min(unscaledDelta * time_.timeScale, time_.maximumDeltaTime);
  time_.time += time_.deltaTime;

  RunFixedSteps();
  input_->BeginFrame();
  StartPass();
  UpdatePass(1, &Component::Update, "Update");
  scheduler_.Run();
  animation_->Update(time_.deltaTime);
  UpdatePass(2, &Component::LateUpdate, "LateUpdate");
  tweens_->Update();
  audio_->Update();
  if (render_) render_();
  ProcessDestroyQueue();
}

void Runtime::RunFixedSteps() {
  const float frameDelta = time_.deltaTime;
  fixedAccumulator_ += frameDelta;
  while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    UpdatePass(0, &Component::FixedUpdate, "FixedUpdate");
    physics_->FixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }
  time_.deltaTime = frameDelta;
}

void Runtime::StartPass() {
  // Inactive components wait here frame after frame: moved, not copied, through a reused buffer.
  std::vector<Ref<Component>> waiting = std::move(startScratch_);
  waiting.swap(pendingStart_);
  for (Ref<Component>& ref : waiting) {
    Component* c = ref.Get();
    if (!c || c->destroyed_ || c->started_) continue;
    if (!c->IsActiveAndEnabled()) {
      pendingStart_.push_back(std::move(ref));
      continue;
    }
    c->started_ = true;
    Call(*c, &Component::Start, "Start");
  }
  waiting.clear();
  startScratch_ = std::move(waiting);
}

void Runtime::UpdatePass(int list, void (Component::*hook)(), const char* name) {
  // Only the components whose class overrides the hook are listed; those joining during the pass wait
  // for the next one.
  std::vector<Component*>& components = frameLists_[list];
  const size_t count = components.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components[i];
    if (c && c->started_ && c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_)
      Call(*c, hook, name);
  }
}

size_t Runtime::FrameListSize(FrameHook hook) const {
  const int list = hook == FrameHook::FixedUpdate ? 0 : hook == FrameHook::Update ? 1 : hook == FrameHook::LateUpdate ? 2 : -1;
  if (list < 0) return 0;
  return static_cast<size_t>(std::count_if(frameLists_[list].begin(), frameLists_[list].end(),
                                           [](const Component* c) { return c != nullptr; }));
}

void Runtime::Call(Component& component, void (Component::*hook)(), const char* hookName) {
  try {
    (component.*hook)();
  } catch (const std::exception& e) {
    ReportException(component, hookName, &e);
  } catch (...) {
    ReportException(component, hookName, nullptr);
  }
}

void Runtime::ReportException(const Component& component, const char* hookName, const std::exception* e) {
  log_.LogError(fmt::format("{}.{} on \"{}\" failed: {}", component.Type().Name(), hookName,
                            component.gameObject().Name(), e ? e->what() : "unknown exception"));
}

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

// The tree in depth-first child order, without recursion.
std::vector<GameObject*> PreOrder(GameObject& root) {
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    for (size_t i = o->ChildCount(); i-- > 0;) stack.push_back(&o->Child(i));
  }
  return order;
}

std::vector<Ref<Component>> ComponentRefs(const GameObject& o) {
  std::vector<Ref<Component>> refs;
  refs.reserve(o.Components().size());
  for (const auto& c : o.Components()) refs.emplace_back(c.get());
  return refs;
}

struct DepthGuard {
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  DepthGuard(const DepthGuard&) = delete;
  ~DepthGuard() { --depth_; }
  int& depth_;
};

constexpr int kFrameHookLists = 3;
constexpr FrameHook kListHooks[kFrameHookLists] = {FrameHook::FixedUpdate, FrameHook::Update, FrameHook::LateUpdate};
}  // namespace

GameObject& Runtime::CreateGameObject(std::string name, Scene* scene) {
  GameObject& created = CreateUninitialised(scene ? *scene : scenes_->GetActiveScene(), nullptr, std::move(name));
  Initialise(created);
  return created;
}

GameObject& Runtime::CreateUninitialised(Scene& scene, GameObject* parent, std::string name) {
  auto object = std::make_unique<GameObject>(std::move(name));
  GameObject& created = *object;
  created.scene_ = &scene;
  created.parent_ = parent;
  (parent ? parent->children_ : scene.roots_).push_back(std::move(object));
  return created;
}

GameObject& Runtime::CloneTree(const GameObject& original, Scene& scene, GameObject* parent, CloneMap& map) {
  // Read the source whole first: the copy may be going under the source itself.
  struct Node {
    const GameObject* source;
    size_t parent;  // index into nodes; SIZE_MAX for the root
  };
  std::vector<Node> nodes{{&original, SIZE_MAX}};
  for (size_t i = 0; i < nodes.size(); ++i)
    for (const auto& child : nodes[i].source->children_) nodes.push_back({child.get(), i});
  // Breadth-first reading keeps each object's children in order; objects are built in the same order.
  struct Pair {
    const Component* source;
    Component* target;
  };
  std::vector<Pair> pairs;
  std::vector<GameObject*> built(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GameObject& src = *nodes[i].source;
    GameObject* dstParent = nodes[i].parent == SIZE_MAX ? parent : built[nodes[i].parent];
    GameObject& dst = CreateUninitialised(scene, dstParent, src.Name());
    built[i] = &dst;
    dst.layer_ = src.layer_;
    dst.activeSelf_ = src.activeSelf_;
    map.Add(&src, &dst);
    for (const auto& component : src.components_) {
      Component* target = nullptr;
      if (component.get() == src.components_[0].get()) {
        if (&component->Type() != &dst.transform().Type()) {
          auto replacement = component->Type().Create();
          dst.AddComponent(std::unique_ptr<Component>(static_cast<Component*>(replacement.release())));
        }
        target = &dst.transform();
      } else {
        auto created = component->Type().Create();
        if (!created) throw std::logic_error("cannot clone a component of type " + component->Type().Name());
        target = &dst.AddComponent(std::unique_ptr<Component>(static_cast<Component*>(created.release())));
      }
      target->enabled_ = component->enabled_;
      map.Add(component.get(), target);
      pairs.push_back({component.get(), target});
    }
  }
  for (const Pair& p : pairs) p.source->Type().CopyFields(FieldSelf(*p.source), FieldSelf(*p.target), map);
  return *built[0];
}

GameObject& Runtime::InstantiateInto(const GameObject& original, Transform* parent,
                                     const std::pair<Vector3, Quaternion>* pose, CloneMap& map) {
  Transform* accepted = AcceptedParent(*this, original, parent);
  Scene& scene = accepted                               ? accepted->gameObject().scene()
                 : parent && !parent->gameObject().IsDormant() ? parent->gameObject().scene()
                                                               : scenes_->GetActiveScene();
  GameObject& clone = CloneTree(original, scene, accepted ? &accepted->gameObject() : nullptr, map);
  if (pose) clone.transform().SetPositionAndRotation(pose->first, pose->second);
  Initialise(clone);
  return clone;
}

GameObject& Runtime::Instantiate(const GameObject& original, Transform* parent) {
  CloneMap map;
  return InstantiateInto(original, parent, nullptr, map);
}

GameObject& Runtime::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                                 Transform* parent) {
  CloneMap map;
  const std::pair<Vector3, Quaternion> pose{position, rotation};
  return InstantiateInto(original, parent, &pose, map);
}

Component& Runtime::InstantiateComponent(const Component& component, Transform* parent,
                                         const std::pair<Vector3, Quaternion>* pose) {
  CloneMap map;
  InstantiateInto(component.gameObject(), parent, pose, map);
  return *static_cast<Component*>(map.Remap(const_cast<Component*>(&component)));
}

void Runtime::Initialise(GameObject& root) {
  // Nobody has observed a fresh tree's activation yet, so settle it without callbacks.
  std::vector<GameObject*> settled;
  root.CollectActivationChanges(!root.parent_ || root.parent_->activeInHierarchy_, settled);
  std::vector<Ref<GameObject>> order;
  for (GameObject* o : PreOrder(root)) {
    o->initialised_ = true;
    order.emplace_back(o);
  }
  if (!root.CanWake()) return;
  for (const Ref<GameObject>& o : order)
    if (o && o->activeInHierarchy_) Wake(*o);
}

void Runtime::Join(Component& component) {
  component.awake_ = true;
  const unsigned hooks = component.FrameHooksUsed();
  for (int list = 0; list < kFrameHookLists; ++list)
    if (hooks & unsigned(kListHooks[list])) {
      component.frameSlots_[list] = frameLists_[list].size();
      frameLists_[list].push_back(&component);
    }
  pendingStart_.emplace_back(component);
}

void Runtime::SyncEnabled(Component& component) {
  // OnEnable and OnDisable follow the change from what the component was last told, never the flags as
  // a hook left them mid-way: they alternate strictly, and the last one matches the state.
  const GameObject& object = *component.gameObject_;
  const bool enabled = component.awake_ && component.enabled_ && !component.dying_ && object.activeInHierarchy_ &&
                       !object.destroyPending_;
  if (enabled == component.enableSent_) return;
  component.enableSent_ = enabled;
  Call(component, enabled ? &Component::OnEnable : &Component::OnDisable, enabled ? "OnEnable" : "OnDisable");
}

void Runtime::Wake(GameObject& object) {
  // Hooks may unload the object's scene: it is re-checked by Ref, its components re-read by index.
  const Ref<GameObject> self(object);
  for (size_t i = 0; self && i < object.components_.size(); ++i) {
    if (!object.activeInHierarchy_ || !object.CanWake()) return;
    Component& c = *object.components_[i];
    const Ref<Component> ref(c);
    if (!c.awake_) {
      Join(c);
      Call(c, &Component::Awake, "Awake");
    }
    if (ref) SyncEnabled(c);
  }
}

void Runtime::OnComponentAdded(Component& component) {
  GameObject& object = component.gameObject();
  if (!object.activeInHierarchy_ || !object.CanWake()) return;
  Join(component);
  Ref<Component> ref(component);
  Call(component, &Component::Awake, "Awake");
  if (ref) SyncEnabled(component);
}

void Runtime::SetComponentEnabled(Component& component, bool) { SyncEnabled(component); }

void Runtime::OnActivationChanged(const std::vector<GameObject*>& changed) {
  std::vector<Ref<GameObject>> objects(changed.begin(), changed.end());
  for (const Ref<GameObject>& ref : objects) {
    GameObject* o = ref.Get();
    if (!o) continue;
    if (o->activeInHierarchy_) {
      Wake(*o);
      continue;
    }
    for (const Ref<Component>& c : ComponentRefs(*o)) {
      if (!c) continue;
      if (!o->activeInHierarchy_) scheduler_.StopAll(*c);
      SyncEnabled(*c);
    }
  }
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
  destroyQueue_.push_back({Ref<Object>(object), time_.time + std::max(0.f, delay)});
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

void Runtime::ProcessDestroyQueue() {
  // Destruction may queue more (OnDestroy destroying others); those due now go in the same pass.
  for (int round = 0; round < 16 && !destroyQueue_.empty(); ++round) {
    std::vector<PendingDestroy> due, later;
    for (PendingDestroy& p : destroyQueue_)
      (p.due <= time_.time + 1e-9 ? due : later).push_back(std::move(p));
    destroyQueue_ = std::move(later);
    if (due.empty()) break;
    for (PendingDestroy& p : due) {
      Object* object = p.object.Get();
      if (!object) continue;
      if (auto* go = dynamic_cast<GameObject*>(object)) DestroyNow(*go);
      else if (auto* c = dynamic_cast<Component*>(object)) DestroyNow(*c);
    }
  }
  CompactFrameLists();
}

void Runtime::DestroyNow(GameObject& object) {
  // From here the tree is fixed (see Transform::SetParent and AcceptedParent): what its hooks try to add is
  // refused or placed elsewhere, what they try to take out stays and dies with it.
  if (object.destroyPending_) return;
  const DepthGuard guard(teardownDepth_);
  std::vector<Ref<GameObject>> tree;
  for (GameObject* o : PreOrder(object)) {
    o->destroyPending_ = true;
    tree.emplace_back(o);
  }
  // Hooks cannot free or restructure the fixed tree, so its objects are re-checked by Ref and their
  // component lists re-read by index after every call.
  for (const Ref<GameObject>& o : tree)
    for (size_t i = 0; o && i < o->components_.size(); ++i) SyncEnabled(*o->components_[i]);
  for (const Ref<GameObject>& o : tree)
    for (size_t i = 0; o && i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.awake_ && !c.destroyed_) {
        c.destroyed_ = true;
        Call(c, &Component::OnDestroy, "OnDestroy");
      }
    }
  if (!tree.front()) return;
  for (const Ref<GameObject>& o : tree)
    if (o)
      for (const auto& c : o->components_) Retire(*c);
  GameObject& root = *tree.front();
  ChildList& owner = root.parent_ ? root.parent_->children_ : root.scene_->roots_;
  owner.Take(root);
}

void Runtime::DestroyNow(Component& component) {
  GameObject& object = component.gameObject();
  if (&component == &object.transform() || component.dying_) return;
  Ref<Component> ref(component);
  DestroyDetached(component);
  if (!ref) return;
  auto& list = object.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
  if (it != list.end()) list.erase(it);
}

void Runtime::DestroyDetached(Component& component) {
  const DepthGuard guard(teardownDepth_);
  Ref<Component> ref(component);
  component.dying_ = true;
  SyncEnabled(component);
  if (ref && component.awake_ && !component.destroyed_) {
    component.destroyed_ = true;
    Call(component, &Component::OnDestroy, "OnDestroy");
  }
  if (ref) Retire(component);
}

void Runtime::DestroyScenes(const std::vector<Scene*>& scenes) {
  // OnDestroy may create objects in a scene being unloaded ("leave an explosion behind"). They belong to
  // the dying scene and are destroyed with it, hooks and all, round after round; a scene still filling
  // after many rounds is sealed: what is created in it from then on never wakes and is freed silently.
  constexpr int kRoundsBeforeSeal = 8;
  for (Scene* scene : scenes) scene->closing_ = true;
  for (int round = 0;; ++round) {
    bool any = false;
    for (Scene* scene : scenes)
      for (GameObject* root : scene->GetRootGameObjects()) {
        any = true;
        DestroyNow(*root);
      }
    if (!any) break;
    if (round == kRoundsBeforeSeal) {
      for (Scene* scene : scenes) {
        scene->sealed_ = true;
        if (scene->RootCount())
          log_.LogError(fmt::format("objects kept spawning in OnDestroy while scene \"{}\" unloaded; later ones "
                                    "are freed without waking",
                                    scene->Name()));
      }
    }
  }
}

void Runtime::Retire(Component& component) {
  scheduler_.StopAll(component);
  for (int list = 0; list < kFrameHookLists; ++list) {
    size_t& slot = component.frameSlots_[list];
    if (slot == SIZE_MAX) continue;
    frameLists_[list][slot] = nullptr;
    slot = SIZE_MAX;
    frameListsHaveHoles_ = true;
  }
}

void Runtime::CompactFrameLists() {
  if (!frameListsHaveHoles_) return;
  for (int list = 0; list < kFrameHookLists; ++list) {
    std::vector<Component*>& components = frameLists_[list];
    size_t out = 0;
    for (Component* c : components)
      if (c) {
        c->frameSlots_[list] = out;
        components[out++] = c;
      }
    components.resize(out);
  }
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](const Ref<Component>& c) { return !c; }),
                      pendingStart_.end());
  frameListsHaveHoles_ = false;
}

}  // namespace engine
