#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace app {

struct SimulationOptions {
  std::string content;
  std::string dataDir;
  std::string culture = "en-US";
  std::string audioOut;  // a WAV file for the run's sound mix, when set
  std::uint32_t seed = 1;
  long long maxFrames = 600;
  bool json = false;
};

// Plays headless; prints only what the run decides, so a seed reproduces it.
int RunSimulation(const SimulationOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
