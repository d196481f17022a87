#pragma once

#include <ostream>
#include <string>

namespace app {

// Validates a content folder and lists every error; 0 when there is none, 1 otherwise.
int CheckContent(const std::string& contentDir, std::ostream& out, std::ostream& err);

}  // namespace app
