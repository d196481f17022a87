#include "app/DataDirectory.h"

#include <cstdlib>
#include <filesystem>

namespace app {

std::string UserDataDirectory() {
  namespace fs = std::filesystem;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "grenadier").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "grenadier").string();
  return (fs::current_path() / "grenadier-data").string();
}

}  // namespace app
