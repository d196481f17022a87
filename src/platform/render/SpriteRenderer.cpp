/*
 * Registers the sprite and its tint as reflected fields by name.
 */
#include "platform/render/SpriteRenderer.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(SpriteRenderer) { type.Field("sprite", &SpriteRenderer::sprite_).Field("color", &SpriteRenderer::color_); }

}  // namespace engine
