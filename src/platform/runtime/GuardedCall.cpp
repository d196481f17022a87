/*
 * Turns an exception caught around a call into game code into one line of the error log, naming
 * the component's type and object when there is one.
 */
#include "platform/runtime/GuardedCall.h"

#include <fmt/format.h>

#include "platform/object/Component.h"
#include "platform/runtime/Runtime.h"

namespace engine::detail {

// The type is taken before the call, so a report can still name it after the component is gone.
GuardedSubject::GuardedSubject(const Component* component)
    : component_(const_cast<Component*>(component)), type_(component ? &component->Type() : nullptr) {}

void GuardedSubject::Report(const std::string& what, const char* reason) const {
  if (!Runtime::HasCurrent()) return;
  std::string line;
  if (!type_) {
    line = fmt::format("{} failed: {}", what, reason);
  } else {
    const Component* c = component_.Get();
    const std::string object = c ? "\"" + c->gameObject().Name() + "\"" : std::string("a destroyed object");
    line = fmt::format("{}.{} on {} failed: {}", type_->Name(), what, object, reason);
  }
  Runtime::Current().log().LogError(std::move(line));
}

}  // namespace engine::detail
