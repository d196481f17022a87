/*
 * Registers fragmentIndex with reflection under the same name as the member.
 */
#include "platform/effects/DestructibleFragment.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(DestructibleFragment) { type.Field("fragmentIndex", &DestructibleFragment::fragmentIndex); }

}  // namespace engine
