/*
 * Works out a per-user cache folder from the environment and points the navigation mesh cache at a
 * subfolder of it.
 */
#include "app/CacheDirectory.h"

#include <cstdlib>
#include <filesystem>

#include "platform/navigation/NavMeshCache.h"

namespace app {

std::string UserCacheDirectory() {
  namespace fs = std::filesystem;
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return (fs::path(xdg) / "grenadier").string();
  if (const char* home = std::getenv("HOME"); home && *home) return (fs::path(home) / ".cache" / "grenadier").string();
  return "";
}

void UseNavMeshCache() {
  if (const std::string cache = UserCacheDirectory(); !cache.empty())
    engine::NavMeshCache::SetDirectory(std::filesystem::path(cache) / "navmesh");
}

}  // namespace app
