#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace app {

struct SimulationOptions {
  std::string content;
  std::string dataDir;  // empty: a fresh temporary directory, removed after the run
  std::string culture = "en-US";
  std::string language;  // a code of LanguageSetting.h; empty: the stored choice, else English
  std::string audioOut;  // a WAV file for the run's sound mix, when set
  std::uint32_t seed = 1;
  std::optional<int> levels;     // stop after this many completed levels; none: play the campaign through
  long long maxFrames = 5000000;  // a safety stop: reaching it is an error
  bool json = false;
};

// Plays the campaign headless under the autopilot; stdout holds only what the run decides, so the
// same seed and content reproduce it byte for byte. Wall-clock figures go to err. Returns 1 for
// content that fails its check (before anything is loaded or stored) and for a sound mix that could
// not be written, 2 when --max-frames stopped it.
int RunSimulation(const SimulationOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
