/*
 * Registers the chosen shape for reflection under the name "mesh".
 */
#include "platform/render/MeshFilter.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(MeshFilter) { type.Field("mesh", &MeshFilter::mesh_); }

}  // namespace engine
