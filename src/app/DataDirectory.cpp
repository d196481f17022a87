#include "app/DataDirectory.h"

#include <cstdlib>
#include <filesystem>

namespace app {

std::string UserDataDirectory() {
  namespace fs = std::filesystem;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "grenadier").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "grenadier").string();
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  return ((ec ? fs::path(".") : here) / "grenadier-data").string();
}

}  // namespace app
