#pragma once

#include <string>

namespace app {

// The user's data directory for Grenadier: $XDG_DATA_HOME/grenadier, else ~/.local/share/grenadier.
std::string UserDataDirectory();

}  // namespace app
