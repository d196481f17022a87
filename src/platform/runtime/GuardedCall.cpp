// The one report of a failed call into game code; the guard itself is the template in the header.
#include "platform/runtime/GuardedCall.h"

#include <fmt/format.h>

#include "platform/object/Component.h"
#include "platform/runtime/Runtime.h"

namespace engine::detail {

void GuardedSubject::Report(const std::string& what, const char* reason) const {
  if (!Runtime::HasCurrent()) return;
  std::string line;
  if (!type_) {
    line = fmt::format("{} failed: {}", what, reason);
  } else if (Component::FreedCount() == freedBefore_) {
    line = fmt::format("{}.{} on \"{}\" failed: {}", type_->Name(), what, component_->gameObject().Name(), reason);
  } else {
    // Components were freed during the call, perhaps this one: its object is not read.
    line = fmt::format("{}.{} failed: {}", type_->Name(), what, reason);
  }
  Runtime::Current().log().LogError(std::move(line));
}

}  // namespace engine::detail
