#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

// One font at one pixel size, its glyphs packed into an 8-bit coverage bitmap (stb_truetype), and the
// text layout on it. Latin-1 and the typographic punctuation the game's texts use are packed; any
// other character shows as the replacement glyph. Built per size on demand (see Font), so text is
// rasterised at the size it is shown, never scaled.
class FontAtlas {
 public:
  struct Glyph {
    Vector2 min{0.f}, max{0.f};      // box relative to the pen on the baseline, pixels, y up
    Vector2 uvMin{0.f}, uvMax{0.f};  // in the bitmap at the box's bottom left and top right
    float advance = 0.f;
  };
  struct PlacedGlyph {
    Vector2 min, max;  // relative to the line's start on its baseline
    Vector2 uvMin, uvMax;
  };
  struct Line {
    std::vector<PlacedGlyph> glyphs;
    float width = 0.f;
  };

  // False when the font data cannot be read or the glyphs do not fit.
  bool Build(const unsigned char* ttf, int pixelSize);

  int PixelSize() const { return pixelSize_; }
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }  // negative: below the baseline
  float LineHeight() const { return lineHeight_; }
  const std::vector<unsigned char>& Bitmap() const { return bitmap_; }
  int BitmapWidth() const { return size_; }
  int BitmapHeight() const { return size_; }
  const Glyph& GlyphFor(char32_t c) const;

  // Lines of UTF-8 text: broken at newlines and, when maxWidth > 0, between words so no line is wider
  // (a single word wider than that stays whole on its line).
  std::vector<Line> Layout(std::string_view utf8, float maxWidth) const;
  float Width(std::string_view utf8) const;

 private:
  int pixelSize_ = 0;
  int size_ = 0;
  float ascent_ = 0.f, descent_ = 0.f, lineHeight_ = 0.f;
  std::vector<unsigned char> bitmap_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  Glyph missing_;
};

}  // namespace engine
