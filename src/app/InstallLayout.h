#pragma once

#include <string>

namespace app {

// Where the program finds what it ships with. An installed `grenadier` (bin/ under a prefix) reads
// share/grenadier/content and share/grenadier/fonts beside its own bin/; a program run from its build
// tree falls back to the source tree's content and the system's DejaVu Sans.
std::string DefaultContentDirectory();
// DejaVu Sans, or empty when it is nowhere to be found.
std::string DefaultFontFile();
// The folder of the running program, from the operating system (empty when it cannot tell).
std::string ProgramDirectory();

}  // namespace app
