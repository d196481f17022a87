/*
 * Registers the text, its colour and its two size factors as reflected fields by name.
 */
#include "platform/render/TextMesh.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(TextMesh) {
  type.Field("text", &TextMesh::text_)
      .Field("color", &TextMesh::color_)
      .Field("fontSize", &TextMesh::fontSize_)
      .Field("characterSize", &TextMesh::characterSize_);
}

}  // namespace engine
