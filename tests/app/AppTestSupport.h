#pragma once

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace app {

// Runs the program's command line as a shell would, with args[0] the program's name.
inline int RunGrenadier(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return RunCommandLine(static_cast<int>(argv.size()), argv.data());
}

}  // namespace app
