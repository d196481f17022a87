/*
 * Keeps one journal shared by all callers and runs scripted hooks, logging each hook before its
 * script so that entries from nested hooks come after it.
 */
#include "Scripted.h"
#include "platform/object/Reflection.h"

#include <algorithm>

namespace engine::test {

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

int JournalCount(const std::string& entry) {
  return static_cast<int>(std::count(Journal().begin(), Journal().end(), entry));
}

GRENADIER_REFLECT(Scripted) { type.Field("tag", &Scripted::tag); }

void Scripted::Hook(const char* name, const Script& script, bool log) {
  if (log) Journal().push_back((tag.empty() ? gameObject().Name() : tag) + "." + name);
  // Calling an empty std::function would throw.
  if (!script) return;
  const Script run = script;  // the script may replace itself
  run(*this);
}

}  // namespace engine::test
