#pragma once

#include <string>

#include "platform/object/Component.h"

namespace engine {

// Text drawn in the world at its object's pose.
class TextMesh : public Component {
  GRENADIER_OBJECT(TextMesh, Component)

 public:
  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  engine::Color GetColor() const { return color_; }
  void SetColor(const engine::Color& color) { color_ = color; }
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  // World units per point of font size.
  float CharacterSize() const { return characterSize_; }
  void SetCharacterSize(float size) { characterSize_ = size; }

 private:
  std::string text_;
  engine::Color color_{1.f};
  float fontSize_ = 36.f;
  float characterSize_ = 0.1f;
};

}  // namespace engine
