/*
 * Forwards a component's requests to the runtime it reaches through its GameObject, with routines
 * and delayed calls going on to the scheduler under this component's ownership. Nearly everything
 * here therefore needs the component to be attached first.
 */
#include "platform/object/Component.h"

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(Component) {}

Component::~Component() = default;

Runtime& Component::runtime() const { return gameObject_->runtime(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before Awake or after OnDestroy only the flag changes, and the runtime is not told.
  if (awake_ && !destroyed_) runtime().SetComponentEnabled(*this, enabled);
}

unsigned Component::FrameHooksUsed() const {
  const TypeInfo& type = Type();
  // When the entry describes a base class, its bits could miss an override made further down.
  // Setting all bits makes UsesFrameHook answer true for each hook.
  if (!type.CppType() || typeid(*this) != *type.CppType()) return ~0u;
  return type.FrameHooks();
}

bool Component::IsActiveAndEnabled() const { return enabled_ && gameObject_->ActiveInHierarchy() && awake_; }

RoutineId Component::StartRoutine(Routine routine) { return runtime().scheduler().Start(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { runtime().scheduler().Stop(id); }
void Component::StopAllRoutines() { runtime().scheduler().StopAll(*this); }
void Component::Invoke(const std::string& operation, float delay) {
  runtime().scheduler().Invoke(*this, operation, delay);
}
// Null stands for all operations; the overload below passes the address of one name.
void Component::CancelInvoke() { runtime().scheduler().CancelInvoke(*this, nullptr); }
void Component::CancelInvoke(const std::string& operation) { runtime().scheduler().CancelInvoke(*this, &operation); }
bool Component::IsInvoking(const std::string& operation) const {
  return runtime().scheduler().IsInvoking(*this, operation);
}

}  // namespace engine
