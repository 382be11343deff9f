// Text renderers: UTF-8 decoding, the built-in font, and the default choice.
#include "gfx/TextRenderer.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace gfx {
namespace {

// Checks the decoder against exact code point sequences, then the built-in font through the two
// calls a caller pairs, Measure for the box and Render for the pixels. The last test covers a font
// file that cannot be opened. Each font test builds its own renderer, so no state passes between
// them.
TEST(TextRendererTest, DecodeUtf8) {
  EXPECT_EQ(DecodeUtf8("A扫"), (std::u32string{U'A', U'\u626B'}));
  EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), std::u32string{U'\U0001F600'});
  // Invalid bytes, overlong forms, surrogates and a cut sequence each become U+FFFD.
  EXPECT_EQ(DecodeUtf8("\xFF"
                       "a"),
            (std::u32string{U'\uFFFD', U'a'}));
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{U'\uFFFD', U'\uFFFD'}));
  // These bytes would spell the surrogate U+D800; one U+FFFD is expected per byte, not per
  // sequence.
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::u32string{U'\uFFFD', U'\uFFFD', U'\uFFFD'}));
  EXPECT_EQ(DecodeUtf8("\xE6\x89"), (std::u32string{U'\uFFFD', U'\uFFFD'}));
  EXPECT_EQ(DecodeUtf8(""), std::u32string{});
}

TEST(TextRendererTest, BuiltinFontMeasuresCellsAndWideSquares) {
  const auto font = BuiltinTextRenderer();
  Font f;
  f.points = 9;  // 12 pixels
  EXPECT_EQ(font->Measure("ab", f), (Size{12, 12}));
  // A wide character takes a 12-pixel square, two ASCII cells of 6: 2 * 12 = 24.
  EXPECT_EQ(font->Measure("扫描", f), (Size{24, 12}));
  EXPECT_EQ(font->Measure("", f), Size{});
}

TEST(TextRendererTest, BuiltinFontDrawsInsideItsBox) {
  const auto font = BuiltinTextRenderer();
  Font f;
  f.points = 9;
  for (const char* text : {"Searching..", "扫描", "x\xFFy"}) {
    const Size box = font->Measure(text, f);
    // A set, so a pixel reported twice counts once towards the minimum.
    std::set<std::pair<int, int>> pixels;
    font->Render(text, f, [&](int x, int y, int coverage) {
      EXPECT_GE(x, 0);
      EXPECT_LT(x, box.width);
      EXPECT_GE(y, 0);
      EXPECT_LT(y, box.height);
      EXPECT_EQ(coverage, 255);
      pixels.insert({x, y});
    });
    EXPECT_GT(pixels.size(), 10u) << text;
  }
}

TEST(TextRendererTest, MissingFontFileGivesNoRenderer) {
  EXPECT_EQ(OpenFontFile("/nonexistent/kestrix-font.ttf"), nullptr);
  EXPECT_NE(DefaultTextRenderer(), nullptr);
}

}  // namespace
}  // namespace gfx
