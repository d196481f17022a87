#pragma once

namespace app {

// The `grenadier` program: sim, play and check-content. Returns the process exit code.
int RunCommandLine(int argc, char** argv);

}  // namespace app
