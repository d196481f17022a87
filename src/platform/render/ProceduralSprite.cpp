/*
 * Guesses a sprite's shape from words in its name. The tests run in order and the first match
 * wins, so moving a line can change the shape of existing content.
 */
#include "platform/render/ProceduralSprite.h"

#include <cctype>
#include <string>

namespace engine {

SpriteShape ShapeForSprite(std::string_view spriteName) {
  if (spriteName.empty()) return SpriteShape::Solid;
  // A lower-case copy makes the search ignore case. Words match anywhere, even inside others:
  // "Spring" contains "ring" and becomes a Ring.
  std::string name(spriteName);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
  // Order matters: "joystick background" is a ring, "joystick handle" a disc.
  if (has("ring") || has("outline") || (has("joystick") && (has("back") || has("bg") || has("base"))))
    return SpriteShape::Ring;
  if (has("shadow") || has("blob")) return SpriteShape::Blob;
  // Effect words come before icon words, so "Star Glow" is Soft and not a Star.
  if (has("particle") || has("glow") || has("spark") || has("smoke") || has("flare") || has("fire"))
    return SpriteShape::Soft;
  // Bars and panels before icon words: "Health Bar Fill" is a bar, not a heart.
  if (has("bar") || has("fill") || has("slider") || has("panel") || has("button") || has("frame"))
    return SpriteShape::RoundedRect;
  if (has("arrow")) return SpriteShape::Arrow;
  if (has("heart") || has("health")) return SpriteShape::Heart;
  if (has("star") || has("power")) return SpriteShape::Star;
  if (has("tag") || has("coin")) return SpriteShape::Tag;
  if (has("bomb")) return SpriteShape::Bomb;
  // A joystick name without "back", "bg" or "base" that matched nothing earlier ends here as a
  // Disc.
  if (has("circle") || has("dot") || has("knob") || has("handle") || has("disc") || has("joystick"))
    return SpriteShape::Disc;
  if (has("square") || has("white") || has("solid") || has("pixel")) return SpriteShape::Solid;
  return SpriteShape::RoundedRect;
}

}  // namespace engine
