#pragma once

// Kept apart from the data directory: progress is the player's and must never be lost, a cache is
// ours and may be deleted at any time, and many processes with data directories of their own (a
// report's campaigns) share one.

#include <string>

namespace app {

// Where the program keeps what it can rebuild at any time (built navigation meshes):
// $XDG_CACHE_HOME/grenadier, else ~/.cache/grenadier; empty when neither is known, and nothing is
// kept on disk.
std::string UserCacheDirectory();

// Keeps the process's navigation meshes in UserCacheDirectory()/navmesh as well as in memory.
void UseNavMeshCache();

}  // namespace app
