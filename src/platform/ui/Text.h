/*
 * Holds a text's string, font size and alignment as plain state; the setters store what they are
 * given without checking it.
 */
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

// Where text sits in its rectangle.
enum class TextAnchor {
  // The numbering matters beyond this class: HorizontalLayoutGroup takes value % 3 as the column
  // and value / 3 as the row, so keep the order.
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
GRENADIER_ENUM(TextAnchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
               {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8})

// A UI text.
class Text : public Graphic {
  GRENADIER_OBJECT(Text, Graphic)

 public:
  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size) { fontSize_ = size; }
  TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }

 private:
  std::string text_;
  int fontSize_ = 14;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
};

}  // namespace engine
