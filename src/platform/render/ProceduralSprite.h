#pragma once

#include <string_view>

#include "platform/render/DrawList.h"

namespace engine {

// Sprites are drawn procedurally: a sprite's name picks its shape by the words in it, so content can
// name its art ("Joystick Background", "Health Bar Fill", "Icon Heart") before any bitmap exists, and
// the shapes stay sharp at every size. An empty name is a plain rectangle (an untextured image); a
// name with no known word is a rounded panel, the look of a default UI sprite.
SpriteShape ShapeForSprite(std::string_view spriteName);

}  // namespace engine
