/*
 * Binds the name excludedLayers in the asset to its field.
 */
#include "platform/navigation/NavMeshSettings.h"

namespace engine {

GRENADIER_REFLECT(NavMeshSettings) { type.Field("excludedLayers", &NavMeshSettings::excludedLayers); }

}  // namespace engine
