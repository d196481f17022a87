#pragma once

// Every call from the engine into game code (hooks, named operations, event actions, callbacks) goes
// through GuardedCall, so a failure is reported the same way wherever it happens and never ends the
// frame: one error line "<Type>.<what> on "<object>" failed: <reason>", or "<what> failed: <reason>"
// when no component stands behind the call. The call may destroy its own component, so the report
// reads the component only if no component at all was freed while the call ran (a counter, not a
// Ref: the guard sits on every Update of every component and must cost next to nothing); otherwise it
// names only the type.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/object/Component.h"

namespace engine {

namespace detail {
// Who is called, noted before the call.
class GuardedSubject {
 public:
  explicit GuardedSubject(const Component* component)
      : component_(component), type_(component ? &component->Type() : nullptr), freedBefore_(Component::FreedCount()) {}
  void Report(const std::string& what, const char* reason) const;

 private:
  const Component* component_;
  const TypeInfo* type_;
  std::uint64_t freedBefore_;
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
