#pragma once

#include <string>

#include "platform/object/Reflection.h"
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
  Transform& transform() const;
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
  // takes over root motion; the base counts its calls so the animator can tell (BaseAnimatorMoveCalls).
  virtual void OnAnimatorMove();
  static unsigned long long BaseAnimatorMoveCalls();

  bool IsAwake() const { return awake_; }
  bool HasStarted() const { return started_; }

 private:
  friend class GameObject;
  friend class Runtime;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awake_ = false;
  bool started_ = false;
  bool destroyed_ = false;  // OnDestroy has run
  size_t liveIndex_ = SIZE_MAX;
};

}  // namespace engine

// GameObject.h completes the component lookups above.
#include "platform/object/GameObject.h"
