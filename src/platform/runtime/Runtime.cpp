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
  for (Scene* scene : scenes_->LoadedScenes())
    for (GameObject* root : scene->GetRootGameObjects()) DestroyNow(*root);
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

void Runtime::Step(float unscaledDelta) {
  ++time_.frameCount;
  scenes_->ApplyPendingLoad();

  time_.unscaledDeltaTime = unscaledDelta;
  time_.unscaledTime += unscaledDelta;
  time_.deltaTime = std::min(unscaledDelta, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;

  RunFixedSteps();
  input_->BeginFrame();
  StartPass();
  UpdatePass(&Component::Update, "Update");
  scheduler_.Run();
  animation_->Update(time_.deltaTime);
  UpdatePass(&Component::LateUpdate, "LateUpdate");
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
    UpdatePass(&Component::FixedUpdate, "FixedUpdate");
    physics_->FixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }
  time_.deltaTime = frameDelta;
}

void Runtime::StartPass() {
  std::vector<Ref<Component>> waiting;
  waiting.swap(pendingStart_);
  for (const Ref<Component>& ref : waiting) {
    Component* c = ref.Get();
    if (!c || c->destroyed_ || c->started_) continue;
    if (!c->IsActiveAndEnabled()) {
      pendingStart_.push_back(ref);
      continue;
    }
    c->started_ = true;
    Call(*c, &Component::Start, "Start");
  }
}

void Runtime::UpdatePass(void (Component::*hook)(), const char* name) {
  const size_t count = live_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = live_[i];
    if (c && c->started_ && c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_)
      Call(*c, hook, name);
  }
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
  // Build the object tree and its components first, so references anywhere in it can be remapped.
  struct Pair {
    const Component* source;
    Component* target;
  };
  std::vector<Pair> pairs;
  std::function<GameObject&(const GameObject&, GameObject*)> build = [&](const GameObject& src,
                                                                          GameObject* dstParent) -> GameObject& {
    auto object = std::make_unique<GameObject>(src.Name());
    GameObject& dst = *object;
    dst.scene_ = &scene;
    dst.parent_ = dstParent;
    dst.layer_ = src.layer_;
    dst.activeSelf_ = src.activeSelf_;
    (dstParent ? dstParent->children_ : scene.roots_).push_back(std::move(object));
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
    for (const auto& child : src.children_) build(*child, &dst);
    return dst;
  };
  GameObject& root = build(original, parent);
  for (const Pair& p : pairs) p.source->Type().CopyFields(FieldSelf(*p.source), FieldSelf(*p.target), map);
  return root;
}

GameObject& Runtime::InstantiateInto(const GameObject& original, Transform* parent,
                                     const std::pair<Vector3, Quaternion>* pose, CloneMap& map) {
  Scene& scene = parent ? parent->gameObject().scene() : scenes_->GetActiveScene();
  GameObject& clone = CloneTree(original, scene, parent ? &parent->gameObject() : nullptr, map);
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
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.initialised_ = true;
    order.emplace_back(o);
    for (const auto& child : o.children_) mark(*child);
  };
  mark(root);
  if (root.IsDormant()) return;
  for (const Ref<GameObject>& o : order)
    if (o && o->activeInHierarchy_) Wake(*o);
}

void Runtime::Wake(GameObject& object) {
  std::vector<Ref<Component>> snapshot;
  snapshot.reserve(object.components_.size());
  for (const auto& c : object.components_) snapshot.emplace_back(c.get());
  for (const Ref<Component>& ref : snapshot) {
    Component* c = ref.Get();
    if (!c || !object.activeInHierarchy_) continue;
    if (!c->awake_) {
      c->awake_ = true;
      c->liveIndex_ = live_.size();
      live_.push_back(c);
      pendingStart_.emplace_back(c);
      Call(*c, &Component::Awake, "Awake");
    }
    if (ref && c->enabled_ && object.activeInHierarchy_) Call(*c, &Component::OnEnable, "OnEnable");
  }
}

void Runtime::OnComponentAdded(Component& component) {
  GameObject& object = component.gameObject();
  if (!object.activeInHierarchy_) return;
  component.awake_ = true;
  component.liveIndex_ = live_.size();
  live_.push_back(&component);
  pendingStart_.emplace_back(component);
  Ref<Component> ref(component);
  Call(component, &Component::Awake, "Awake");
  if (ref && component.enabled_ && object.activeInHierarchy_) Call(component, &Component::OnEnable, "OnEnable");
}

void Runtime::SetComponentEnabled(Component& component, bool enabled) {
  if (!component.gameObject().activeInHierarchy_) return;
  Call(component, enabled ? &Component::OnEnable : &Component::OnDisable, enabled ? "OnEnable" : "OnDisable");
}

void Runtime::OnActivationChanged(const std::vector<GameObject*>& changed) {
  std::vector<Ref<GameObject>> objects(changed.begin(), changed.end());
  for (const Ref<GameObject>& ref : objects) {
    GameObject* o = ref.Get();
    if (!o) continue;
    if (o->activeInHierarchy_) {
      Wake(*o);
      continue;
    }
    std::vector<Ref<Component>> snapshot;
    for (const auto& c : o->components_) snapshot.emplace_back(c.get());
    for (const Ref<Component>& c : snapshot) {
      if (!c) continue;
      scheduler_.StopAll(*c);
      if (c->awake_ && c->enabled_ && !c->destroyed_) Call(*c, &Component::OnDisable, "OnDisable");
    }
  }
}

void Runtime::Destroy(Object& object, float delay) {
  if (auto* transform = dynamic_cast<Transform*>(&object)) {
    log_.LogError(fmt::format("a Transform cannot be destroyed on its own (object \"{}\")",
                              transform->gameObject().Name()));
    return;
  }
  destroyQueue_.push_back({Ref<Object>(object), time_.time + std::max(0.f, delay)});
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
  GameObject* root = &object;
  while (root->parent_) root = root->parent_;
  if (root->scene_ == &scenes_->PersistentScene()) return;
  Scene& from = *root->scene_;
  auto it = std::find_if(from.roots_.begin(), from.roots_.end(), [&](const auto& r) { return r.get() == root; });
  if (it == from.roots_.end()) return;
  std::unique_ptr<GameObject> owned = std::move(*it);
  from.roots_.erase(it);
  Scene& to = scenes_->PersistentScene();
  std::function<void(GameObject&)> move = [&](GameObject& o) {
    o.scene_ = &to;
    for (const auto& child : o.children_) move(*child);
  };
  move(*owned);
  to.roots_.push_back(std::move(owned));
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
  CompactLive();
}

static void CollectPreOrder(GameObject& o, std::vector<Ref<GameObject>>& out) {
  out.emplace_back(o);
  for (size_t i = 0; i < o.ChildCount(); ++i) CollectPreOrder(o.Child(i), out);
}

void Runtime::DestroyNow(GameObject& object) {
  if (object.destroyPending_) return;
  std::vector<Ref<GameObject>> tree;
  CollectPreOrder(object, tree);
  for (const Ref<GameObject>& o : tree) o->destroyPending_ = true;
  // Disable, then destroy, every woken component of the tree; then free it.
  for (const Ref<GameObject>& o : tree) {
    if (!o || !o->activeInHierarchy_) continue;
    for (size_t i = 0; o && i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.awake_ && c.enabled_) Call(c, &Component::OnDisable, "OnDisable");
    }
  }
  for (const Ref<GameObject>& o : tree) {
    for (size_t i = 0; o && i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->awake_ && !c->destroyed_) {
        c->destroyed_ = true;
        Call(*c, &Component::OnDestroy, "OnDestroy");
      }
    }
  }
  if (!tree.front()) return;
  for (const Ref<GameObject>& o : tree)
    if (o)
      for (const auto& c : o->components_) Retire(*c);
  GameObject& root = *tree.front();
  auto& owner = root.parent_ ? root.parent_->children_ : root.scene_->roots_;
  auto it = std::find_if(owner.begin(), owner.end(), [&](const auto& p) { return p.get() == &root; });
  if (it != owner.end()) owner.erase(it);
}

void Runtime::DestroyNow(Component& component) {
  GameObject& object = component.gameObject();
  if (&component == &object.transform()) return;
  Ref<Component> ref(component);
  if (component.awake_ && component.enabled_ && object.activeInHierarchy_)
    Call(component, &Component::OnDisable, "OnDisable");
  if (ref && component.awake_ && !component.destroyed_) {
    component.destroyed_ = true;
    Call(component, &Component::OnDestroy, "OnDestroy");
  }
  if (!ref) return;
  Retire(component);
  auto& list = object.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
  if (it != list.end()) list.erase(it);
}

void Runtime::Retire(Component& component) {
  scheduler_.StopAll(component);
  if (component.liveIndex_ == SIZE_MAX) return;
  live_[component.liveIndex_] = nullptr;
  component.liveIndex_ = SIZE_MAX;
  liveHasHoles_ = true;
}

void Runtime::CompactLive() {
  if (!liveHasHoles_) return;
  size_t out = 0;
  for (Component* c : live_)
    if (c) {
      c->liveIndex_ = out;
      live_[out++] = c;
    }
  live_.resize(out);
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](const Ref<Component>& c) { return !c; }),
                      pendingStart_.end());
  liveHasHoles_ = false;
}

}  // namespace engine
