/*
 * Exposes the outline's width and colour to reflection by name.
 */
#include "platform/render/Outline.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(Outline) {
  type.Field("outlineWidth", &Outline::outlineWidth_).Field("outlineColor", &Outline::outlineColor_);
}

}  // namespace engine
