#pragma once

#include <string>

namespace app {

// Where the program keeps what it can rebuild at any time (built navigation meshes):
// $XDG_CACHE_HOME/grenadier, else ~/.cache/grenadier; empty when neither is known, and nothing is
// kept on disk.
std::string UserCacheDirectory();

}  // namespace app
