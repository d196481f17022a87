#include "app/ContentCheck.h"

#include <fmt/format.h>

#include "core/ContentRules.h"
#include "platform/content/Content.h"
#include "platform/runtime/Runtime.h"

namespace app {

int CheckContent(const std::string& contentDir, std::ostream& out, std::ostream& err) {
  engine::RuntimeOptions options;
  options.contentDir = contentDir;
  engine::Runtime runtime(options);
  auto errors = runtime.content().CheckAll();
  game::ContentRules::Check(runtime, errors);
  for (const auto& e : errors) err << e.ToString() << "\n";
  if (!errors.empty()) {
    err << fmt::format("{} content error{} in {}\n", errors.size(), errors.size() == 1 ? "" : "s", contentDir);
    return 1;
  }
  out << fmt::format("content is valid: {}\n", contentDir);
  return 0;
}

}  // namespace app
