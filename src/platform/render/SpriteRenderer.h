#pragma once

#include <string>

#include "platform/render/Renderer.h"

namespace engine {

// Draws a sprite in the world, tinted by a colour.
class SpriteRenderer : public Renderer {
  GRENADIER_OBJECT(SpriteRenderer, Renderer)

 public:
  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }
  engine::Color GetColor() const { return color_; }
  void SetColor(const engine::Color& color) { color_ = color; }

 private:
  std::string sprite_;
  engine::Color color_{1.f};
};

}  // namespace engine
