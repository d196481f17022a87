/*
 * Appends requests to a list in call order, leaving out those of kind None.
 */
#include "platform/services/Haptics.h"

namespace engine {

void Haptics::Play(HapticKind kind, bool defaultToRegularVibrate, bool allowRumble, int controllerId) {
  if (kind == HapticKind::None) return;
  played_.push_back({kind, defaultToRegularVibrate, allowRumble, controllerId});
}

}  // namespace engine
