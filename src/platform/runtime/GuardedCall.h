#pragma once

// Every call from the engine into game code (hooks, named operations, event actions, callbacks) goes
// through GuardedCall, so a failure is reported the same way wherever it happens and never ends the
// frame: one error line "<Type>.<what> on "<object>" failed: <reason>", or "<what> failed: <reason>"
// when no component stands behind the call. The component is held by Ref across the call, since the
// call may destroy it.

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/object/Ref.h"

namespace engine {

class Component;
class TypeInfo;

namespace detail {
// Who is called: captured before the call, read after it only through the Ref.
class GuardedSubject {
 public:
  explicit GuardedSubject(const Component* component);
  void Report(const std::string& what, const char* reason) const;

 private:
  Ref<Component> component_;
  const TypeInfo* type_ = nullptr;
};

template <class What>
std::string CallName(const What& what) {
  if constexpr (std::is_invocable_v<const What&>) return what();
  else return std::string(std::string_view(what));
}
}  // namespace detail

// Runs call(); true when it returned, false when it threw (and the failure was reported). `what` names
// the call: a string, or a callable returning one when the name costs something to build (it is asked
// only on failure).
template <class What, class F>
bool GuardedCall(const Component* component, const What& what, F&& call) {
  const detail::GuardedSubject subject(component);
  try {
    std::forward<F>(call)();
    return true;
  } catch (const std::exception& e) {
    subject.Report(detail::CallName(what), e.what());
  } catch (...) {
    subject.Report(detail::CallName(what), "unknown exception");
  }
  return false;
}

template <class What, class F>
bool GuardedCall(const Component& component, const What& what, F&& call) {
  return GuardedCall(&component, what, std::forward<F>(call));
}

}  // namespace engine
