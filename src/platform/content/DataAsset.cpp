/*
 * Registers DataAsset for reflection without any fields of its own.
 */
#include "platform/content/DataAsset.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(DataAsset) {}

}  // namespace engine
