/*
 * Rasterises a fixed set of characters into one square bitmap and lays text out with the resulting
 * metrics. Build must succeed first: it fills the glyph table that GlyphFor reads, and Layout
 * takes each advance and box from GlyphFor. Everything is in pixels with y up, while stb_truetype
 * counts y downwards, so Build flips the boxes once and the layout code need not.
 */
#include "platform/render/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "platform/services/Utf8.h"

namespace engine {

namespace {

// A run of `count` consecutive code points starting at `first`.
struct Range {
  char32_t first;
  int count;
};
// ASCII, Latin-1 (German umlauts, ß), dashes, quotes, ellipsis, euro sign, replacement character.
constexpr Range kRanges[] = {{0x20, 95}, {0xA0, 96}, {0x2013, 2}, {0x2018, 2}, {0x201C, 2},
                             {0x2026, 1}, {0x20AC, 1}, {0xFFFD, 1}};

}  // namespace

bool FontAtlas::Build(const unsigned char* ttf, int pixelSize) {
  stbtt_fontinfo info;
  const int offset = stbtt_GetFontOffsetForIndex(ttf, 0);
  if (offset < 0 || !stbtt_InitFont(&info, ttf, offset)) return false;
  pixelSize_ = std::clamp(pixelSize, 4, 160);
  // Scaled by the em, to agree with STBTT_POINT_SIZE below; otherwise the line metrics and the
  // glyphs would differ in size.
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize_));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  ascent_ = ascent * scale;
  descent_ = descent * scale;
  lineHeight_ = (ascent - descent + gap) * scale;

  std::vector<stbtt_pack_range> ranges;
  std::vector<std::vector<stbtt_packedchar>> packed;
  // One record per character, sized before the pack ranges take pointers into them.
  for (const Range& r : kRanges) packed.emplace_back(static_cast<size_t>(r.count));
  for (size_t i = 0; i < std::size(kRanges); ++i) {
    stbtt_pack_range range{};
    range.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize_));
    range.first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
    range.num_chars = kRanges[i].count;
    range.chardata_for_range = packed[i].data();
    ranges.push_back(range);
  }
  // Grow the bitmap until everything fits, from a guess of about 200 glyphs of 0.7 em squared.
  size_ = 64;
  // At 32 pixels the guess is 102400 texels: 256 squared is too small, so packing starts at 512.
  while (size_ < 4096 && static_cast<float>(size_) * static_cast<float>(size_) < 200.f * 0.5f * pixelSize_ * pixelSize_)
    size_ *= 2;
  for (; size_ <= 4096; size_ *= 2) {
    // Each attempt starts from a blank bitmap of the new size, since a failed one may have drawn
    // some glyphs.
    bitmap_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, bitmap_.data(), size_, size_, 0, 1, nullptr)) return false;
    stbtt_PackSetOversampling(&pack, 1, 1);
    const int ok = stbtt_PackFontRanges(&pack, ttf, 0, ranges.data(), static_cast<int>(ranges.size()));
    stbtt_PackEnd(&pack);
    if (ok) break;
  }
  // The loop leaves size_ above 4096 only when no attempt fitted.
  if (size_ > 4096) return false;

  glyphs_.clear();
  const float inv = 1.f / static_cast<float>(size_);
  for (size_t i = 0; i < std::size(kRanges); ++i)
    for (int k = 0; k < kRanges[i].count; ++k) {
      const stbtt_packedchar& p = packed[i][static_cast<size_t>(k)];
      Glyph g;
      // Negating y swaps the edges: stb's lower edge yoff2 becomes the minimum.
      g.min = {p.xoff, -p.yoff2};
      g.max = {p.xoff2, -p.yoff};
      // The bitmap's rows run downwards: a glyph's bottom edge is its larger v.
      g.uvMin = {p.x0 * inv, p.y1 * inv};
      g.uvMax = {p.x1 * inv, p.y0 * inv};
      g.advance = p.xadvance;
      glyphs_.emplace(kRanges[i].first + static_cast<char32_t>(k), g);
    }
  // The lookup relies on 0xFFFD being listed in kRanges; at() throws without it.
  missing_ = glyphs_.at(0xFFFD);
  return true;
}

const FontAtlas::Glyph& FontAtlas::GlyphFor(char32_t c) const {
  auto it = glyphs_.find(c);
  return it == glyphs_.end() ? missing_ : it->second;
}

// Words are measured whole before they are placed. Empty text gives one empty line, and a trailing
// newline adds an empty line at the end.
std::vector<FontAtlas::Line> FontAtlas::Layout(std::string_view utf8, float maxWidth) const {
  const std::u32string text = utf8::Decode(utf8);
  std::vector<Line> lines(1);
  float pen = 0.f;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == U'\n') {
      lines.back().width = pen;
      lines.emplace_back();
      pen = 0.f;
      ++i;
      continue;
    }
    // One word with the spaces before it.
    size_t end = i;
    while (end < text.size() && text[end] == U' ') ++end;
    while (end < text.size() && text[end] != U' ' && text[end] != U'\n') ++end;
    float wordWidth = 0.f;
    size_t start = i;
    for (size_t k = i; k < end; ++k) wordWidth += GlyphFor(text[k]).advance;
    // With pen at 0 the word is placed however wide it is, which avoids an empty line before it.
    // For a width of 100, a pen at 70 and a word of 40 wrap; a word of 30 still fits.
    if (maxWidth > 0.f && pen > 0.f && pen + wordWidth > maxWidth) {
      lines.back().width = pen;
      lines.emplace_back();
      pen = 0.f;
      while (start < end && text[start] == U' ') ++start;  // a wrapped line starts at its word
    }
    for (size_t k = start; k < end; ++k) {
      const Glyph& g = GlyphFor(text[k]);
      // Spaces move the pen but place no glyph.
      if (text[k] != U' ') lines.back().glyphs.push_back({g.min + Vector2(pen, 0.f), g.max + Vector2(pen, 0.f), g.uvMin, g.uvMax});
      pen += g.advance;
    }
    i = end;
  }
  lines.back().width = pen;
  return lines;
}

float FontAtlas::Width(std::string_view utf8) const {
  float widest = 0.f;
  // A width of 0 turns wrapping off, so only newlines split the text.
  for (const Line& line : Layout(utf8, 0.f)) widest = std::max(widest, line.width);
  return widest;
}

}  // namespace engine
