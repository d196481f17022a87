#pragma once

#include <string>
#include <type_traits>
#include <utility>

// What a component's declaration uses: its type entry, Refs and the math types; not the JSON machinery.
#include "platform/math/Math.h"
#include "platform/object/Ref.h"
#include "platform/object/TypeInfo.h"
#include "platform/runtime/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Runtime;
class Collider;
struct Collision;

// Base of every behaviour attached to a GameObject. The engine calls the lifecycle hooks; see Runtime
// for their order within a frame.
class Component : public Object {
  GRENADIER_OBJECT(Component, Object)

 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  inline Transform& transform() const;  // defined with GameObject
  Runtime& runtime() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // Timed routines owned by this component. They run while its object is active and end silently when
  // it is deactivated or destroyed.
  RoutineId StartRoutine(Routine routine);
  // A routine written as a lambda: pass the lambda itself, not its call. It moves into the routine, so
  // its captures live as long as the routine; a lambda called on the spot dies with the expression and
  // leaves its routine reading freed captures.
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Routine> &&
                                              std::is_invocable_r_v<Routine, std::decay_t<F>&>>>
  RoutineId StartRoutine(F&& routine) {
    return StartRoutine(detail::OwningRoutine(std::decay_t<F>(std::forward<F>(routine))));
  }
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  // Calls the registered operation `operation` after `delay` seconds of game time.
  void Invoke(const std::string& operation, float delay);
  void CancelInvoke();
  void CancelInvoke(const std::string& operation);
  bool IsInvoking(const std::string& operation) const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  // Called on the components of an Animator's object after each evaluation. A class that overrides it
  // takes over root motion.
  virtual void OnAnimatorMove() {}

  // Whether the engine must call this per-frame hook: the class overrides it, or the class declares no
  // reflection of its own, so the engine cannot tell and assumes it does.
  bool UsesFrameHook(FrameHook hook) const { return (FrameHooksUsed() & unsigned(hook)) != 0; }
  unsigned FrameHooksUsed() const;  // FrameHook bits

  bool IsAwake() const { return awake_; }
  bool HasStarted() const { return started_; }

 private:
  friend class GameObject;
  friend class Runtime;
  friend class FrameLists;
  friend class Teardown;
  friend class TreeCloner;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awake_ = false;
  bool started_ = false;
  bool enableSent_ = false;  // told OnEnable and not OnDisable since
  bool dying_ = false;       // its destruction has begun
  bool destroyed_ = false;   // OnDestroy has run
  size_t frameSlots_[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};  // places in the FixedUpdate/Update/LateUpdate lists
};

}  // namespace engine

// GameObject.h completes the component lookups above.
#include "platform/object/GameObject.h"
