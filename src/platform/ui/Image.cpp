#include "platform/ui/Image.h"
#include "platform/object/Reflection.h"

namespace engine {

// "type" is the document's component type, so the image's own type is written "imageType".
GRENADIER_REFLECT(Image) {
  type.Field("sprite", &Image::sprite_)
      .Field("imageType", &Image::type_)
      .Field("fillMethod", &Image::fillMethod_)
      .Field("fillOrigin", &Image::fillOrigin_)
      .Field("fillAmount", &Image::fillAmount_);
}

}  // namespace engine
