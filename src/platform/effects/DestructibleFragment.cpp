#include "platform/effects/DestructibleFragment.h"

namespace engine {

GRENADIER_REFLECT(DestructibleFragment) { type.Field("fragmentIndex", &DestructibleFragment::fragmentIndex); }

}  // namespace engine
