#pragma once

#include "platform/object/Component.h"
#include "platform/services/Haptics.h"

namespace game {

// The process-wide entry point for vibration feedback. Created on first use from the resource
// template "SYS Haptic Manager" and kept across scene loads.
class HapticManager : public engine::Component {
  GRENADIER_OBJECT(HapticManager, engine::Component)

 public:
  static constexpr const char* kResourceName = "SYS Haptic Manager";

  static HapticManager& Instance();
  // Plays the pattern of that kind while this component is enabled: no plain-vibration fallback,
  // no controller rumble, no controller selected.
  void Trigger(engine::HapticKind kind);

 private:
  static engine::Ref<HapticManager> instance;
};

}  // namespace game
