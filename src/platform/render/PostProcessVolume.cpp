/*
 * Registers the volume's four settings by name. The weight is stored unclamped; SceneCollector
 * limits it when summing volumes.
 */
#include "platform/render/PostProcessVolume.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(PostProcessVolume) {
  type.Field("profile", &PostProcessVolume::profile_)
      .Field("isGlobal", &PostProcessVolume::isGlobal_)
      .Field("weight", &PostProcessVolume::weight_)
      .Field("priority", &PostProcessVolume::priority_);
}

}  // namespace engine
