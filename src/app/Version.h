#pragma once

// The program's version, printed by `grenadier --version`.

namespace app {

inline constexpr const char* kVersion = "0.1.0";

}  // namespace app
