#include "platform/ui/Image.h"

namespace engine {

GRENADIER_REFLECT(Image) { type.Field("sprite", &Image::sprite_).Field("fillAmount", &Image::fillAmount_); }

}  // namespace engine
