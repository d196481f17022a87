/*
 * Binds the tint and the raycast flag to their content keys.
 */
#include "platform/ui/Graphic.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(Graphic) { type.Field("color", &Graphic::color_).Field("raycastTarget", &Graphic::raycastTarget_); }

}  // namespace engine
