#pragma once

#include <vector>

#include "platform/object/Codecs.h"

namespace engine {

enum class HapticKind {
  Selection = 0,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact,
  None = 9,
};
GRENADIER_ENUM(HapticKind, {"Selection", 0}, {"Success", 1}, {"Warning", 2}, {"Failure", 3}, {"LightImpact", 4},
               {"MediumImpact", 5}, {"HeavyImpact", 6}, {"RigidImpact", 7}, {"SoftImpact", 8}, {"None", 9})

struct HapticRequest {
  HapticKind kind;
  bool defaultToRegularVibrate;
  bool allowRumble;
  int controllerId;
};

// Haptic feedback. Headless and desktop builds have no vibrator: requests are only recorded, so
// tests and the simulation can see what the game asked for. None is no request and is ignored.
class Haptics {
 public:
  void Play(HapticKind kind, bool defaultToRegularVibrate = false, bool allowRumble = false,
            int controllerId = -1);
  bool HasVibrator() const { return false; }
  const std::vector<HapticRequest>& Played() const { return played_; }

 private:
  std::vector<HapticRequest> played_;
};

}  // namespace engine
