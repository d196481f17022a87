/*
 * Reflects the type without fields of its own; Renderer registers "material".
 */
#include "platform/render/MeshRenderer.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(MeshRenderer) {}

}  // namespace engine
