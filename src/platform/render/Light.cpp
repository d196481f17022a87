/*
 * Binds each of the light's private fields to a string name through the reflection table's Field
 * calls.
 */
#include "platform/render/Light.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(Light) {
  type.Field("lightType", &Light::type_)
      .Field("color", &Light::color_)
      .Field("intensity", &Light::intensity_)
      .Field("range", &Light::range_)
      .Field("spotAngle", &Light::spotAngle_);
}

}  // namespace engine
