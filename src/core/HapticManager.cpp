/*
 * Binds the shared vibration component to its resource template and forwards pattern requests to
 * the runtime's haptics service.
 */
#include "core/HapticManager.h"

#include "core/ResourceInstance.h"
#include "platform/object/Reflection.h"

namespace game {

GRENADIER_REFLECT(HapticManager) {}

engine::Ref<HapticManager> HapticManager::instance;

HapticManager& HapticManager::Instance() {
  // true makes the created object survive scene loads.
  return InstanceFromResource(instance, kResourceName, true);
}

void HapticManager::Trigger(engine::HapticKind kind) {
  if (!Enabled()) return;
  runtime().haptics().Play(kind, /*defaultToRegularVibrate=*/false, /*allowRumble=*/false,
                           /*controllerId=*/-1);
}

}  // namespace game
