/*
 * Loads the default font, builds glyph atlases at several pixel sizes, and checks their metrics,
 * line breaking and fallback glyphs. Atlases are obtained from the loaded font by size, and a font
 * that failed to load gives none.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/InstallLayout.h"
#include "platform/render/Font.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

class FontAtlasTest : public ::testing::Test {
 protected:
  // Loaded here and not in a constructor because a fatal failure in SetUp keeps the test body from
  // running, and the tests dereference the atlas pointers.
  void SetUp() override { ASSERT_TRUE(font.Load(app::DefaultFontFile())) << "DejaVu Sans (fonts-dejavu-core) is needed"; }
  Font font;
};

TEST_F(FontAtlasTest, SizesScaleTheTextAndAreBuiltOncePerSize) {
  const FontAtlas* small = font.Atlas(20);
  const FontAtlas* large = font.Atlas(40);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  // The same pointer again shows that the atlas was reused, not rebuilt.
  EXPECT_EQ(font.Atlas(20), small);
  // A tenth of slack, since widths need not scale exactly with the pixel size.
  EXPECT_NEAR(large->Width("Grenadier"), 2.f * small->Width("Grenadier"), 0.1f * large->Width("Grenadier"));
  EXPECT_GT(large->LineHeight(), large->Ascent());
  EXPECT_LT(large->Descent(), 0.f);
  EXPECT_EQ(font.Atlas(100000)->PixelSize(), 160) << "clamped, not a bitmap the size of a building";
}

TEST_F(FontAtlasTest, LinesBreakAtNewlinesAndBetweenWordsToFit) {
  const FontAtlas& atlas = *font.Atlas(30);
  const float word = atlas.Width("Upgrade");
  // Room for two words and a space but not for three words, so the first line breaks after the
  // second word.
  const auto lines = atlas.Layout("Upgrade Upgrade Upgrade\nX", word * 2.2f);
  ASSERT_EQ(lines.size(), 3u);
  // Two words of seven letters: the space between them has no glyph in the layout.
  EXPECT_EQ(lines[0].glyphs.size(), 14u);
  EXPECT_EQ(lines[1].glyphs.size(), 7u);
  EXPECT_EQ(lines[2].glyphs.size(), 1u);
  for (const auto& line : lines) EXPECT_LE(line.width, word * 2.2f);
  EXPECT_NEAR(lines[1].glyphs.front().min.x, atlas.GlyphFor(U'U').min.x, 1e-4f) << "a wrapped line starts at its word";

  const auto whole = atlas.Layout("Unbreakable", 5.f);
  ASSERT_EQ(whole.size(), 1u) << "a word wider than the box stays whole";
}

TEST_F(FontAtlasTest, UmlautsHaveGlyphsAndUnknownCharactersShowTheReplacement) {
  const FontAtlas& atlas = *font.Atlas(24);
  EXPECT_GT(atlas.GlyphFor(U'ü').advance, 0.f);
  EXPECT_NE(atlas.GlyphFor(U'ü').uvMin, atlas.GlyphFor(U'u').uvMin);
  const auto& missing = atlas.GlyphFor(U'\x4E2D');
  EXPECT_EQ(missing.uvMin, atlas.GlyphFor(U'\xFFFD').uvMin);
  EXPECT_GT(missing.advance, 0.f);
  // Neither byte can occur in valid UTF-8, and each one yields its own replacement.
  EXPECT_EQ(atlas.Layout("\xFF\xFE", 0.f)[0].glyphs.size(), 2u) << "broken UTF-8 draws replacements, never crashes";
}

TEST(FontTest, FilesThatAreNotFontsAreRefused) {
  test_support::TempDir dir;
  // Long enough that it must be refused for its content, not for being empty or short.
  dir.Write("fake.ttf", std::string(4096, '\x01'));
  dir.Write("empty.ttf", "");
  Font font;
  EXPECT_FALSE(font.Load(dir.File("fake.ttf")));
  EXPECT_FALSE(font.Load(dir.File("empty.ttf")));
  EXPECT_FALSE(font.Load(dir.File("missing.ttf")));
  EXPECT_FALSE(font.IsLoaded());
  EXPECT_EQ(font.Atlas(20), nullptr);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
