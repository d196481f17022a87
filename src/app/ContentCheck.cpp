/*
 * Opens a Runtime on the content folder with its progress kept in memory, gathers the findings of
 * the content's own checks and of the game's rules in one list, and prints them with a total.
 */
#include "app/ContentCheck.h"

#include <fmt/format.h>

#include "app/Diagnostics.h"
#include "core/ContentRules.h"
#include "platform/content/Content.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/ProgressDatabase.h"

namespace app {

int CheckContent(const std::string& contentDir, std::ostream& out, std::ostream& err) {
  Diagnostics report(err);
  engine::RuntimeOptions options;
  options.contentDir = contentDir;
  options.dataDir = engine::ProgressDatabase::kInMemory;  // a check touches no one's progress
  engine::Runtime runtime(options);
  report.Follow(runtime.log());
  auto errors = runtime.content().CheckAll();
  game::ContentRules::Check(runtime, errors);
  // An error the runtime already logged in the same words is not printed again, but it still
  // counts in the total.
  for (const auto& e : errors) report.Error(e.ToString());
  if (!errors.empty()) {
    report.Error(fmt::format("{} content error{} in {}", errors.size(), errors.size() == 1 ? "" : "s", contentDir));
    return 1;
  }
  out << fmt::format("content is valid: {}\n", contentDir);
  return 0;
}

}  // namespace app
