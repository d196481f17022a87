/*
 * Ties the string, font size and alignment to content keys.
 */
#include "platform/ui/Text.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(Text) {
  type.Field("text", &Text::text_).Field("fontSize", &Text::fontSize_).Field("alignment", &Text::alignment_);
}

}  // namespace engine
