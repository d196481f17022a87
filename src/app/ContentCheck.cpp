#include "app/ContentCheck.h"

#include <fmt/format.h>

#include "app/Diagnostics.h"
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
  const auto errors = runtime.content().CheckAll();
  for (const auto& e : errors) report.Error(e.ToString());
  if (!errors.empty()) {
    report.Error(fmt::format("{} content error{} in {}", errors.size(), errors.size() == 1 ? "" : "s", contentDir));
    return 1;
  }
  out << fmt::format("content is valid: {}\n", contentDir);
  return 0;
}

}  // namespace app
