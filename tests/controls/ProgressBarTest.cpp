// The progress bar: value mapping, stored properties, and style 0 pixel for pixel.
#include "controls/ProgressBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "BoxText.h"
#include "controls/ColorMath.h"
#include "gfx/RasterCanvas.h"

namespace controls {
namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rgb;

constexpr Color kBlue = 12937777;  // what both windows set: RGB 49, 106, 197
constexpr Color kWhite = gfx::colors::White;

struct Bar {
  DetachedHost host;
  ProgressBar bar{host, gfx::ClassicSystemColors()};

  explicit Bar(gfx::Size size = {281, 17}) {
    bar.SetColor(kBlue);
    bar.SetColor2(kBlue);
    bar.Resize(size);
  }
  gfx::RasterCanvas canvas{gfx::Size{}, gfx::ClassicSystemColors(), testing::Boxes()};

  // Paints the bar onto a fresh white canvas of its size.
  const gfx::RasterCanvas& Paint() {
    canvas.Resize(bar.GetSize());
    bar.Paint(canvas);
    return canvas;
  }
};

// ---------------------------------------------------------------- values

struct ValueCase {
  int max, min, value;
  int percent;   // stored
  int readBack;  // value getter afterwards
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << "max " << c.max << " min " << c.min << " value " << c.value;
}

class ProgressBarValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ProgressBarValueTest, MapsHostUnitsToAPercentageAndBack) {
  Bar b;
  b.bar.SetMax(GetParam().max);
  b.bar.SetMin(GetParam().min);
  b.bar.SetValue(GetParam().value);
  EXPECT_EQ(b.bar.Percent(), GetParam().percent);
  EXPECT_EQ(b.bar.Value(), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressBarValueTest,
    ::testing::Values(ValueCase{100, 0, 50, 50, 50}, ValueCase{100, 0, 0, 0, 0},
                      // Above Max: capped by the repaint that follows, so it reads back as Max.
                      ValueCase{100, 0, 150, 100, 100}, ValueCase{105, 0, 300, 100, 105},
                      // Negative values are not raised.
                      ValueCase{100, 0, -5, -5, -5}, ValueCase{200, 0, 50, 25, 50}, ValueCase{3, 0, 1, 33, 1},
                      ValueCase{8, 0, 1, 12, 1},  // 12.5 rounds to even
                      // The formulas as they are with Min > 0: the setter adds Min, the getter divides by it.
                      ValueCase{100, 10, 50, 60, 6}));

TEST(ProgressBarTest, MaxZeroLeavesTheValueAlone) {
  Bar b;
  b.bar.SetValue(40);
  b.bar.SetMax(0);
  b.bar.SetValue(10);
  EXPECT_EQ(b.bar.Percent(), 40);
  b.bar.SetValue2(10);
  EXPECT_EQ(b.bar.Percent2(), 0);
}

TEST(ProgressBarTest, NewBarTakesTheHighlightColourResolved) {
  DetachedHost host;
  ProgressBar bar(host, gfx::ClassicSystemColors());
  EXPECT_EQ(bar.Color(), Rgb(10, 36, 106));
  EXPECT_EQ(bar.Color2(), Rgb(10, 36, 106));
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Style(), 0);
  EXPECT_EQ(bar.Orientation(), 0);
  EXPECT_FALSE(bar.ShowText());
  bar.SetColor(gfx::SystemColor(gfx::sys::ButtonFace));
  EXPECT_EQ(bar.Color(), Rgb(212, 208, 200));
}

TEST(ProgressBarTest, LookSettersRepaintButRangeSettersOnlyStore) {
  Bar b;
  const int before = b.host.invalidations;
  b.bar.SetMin(1);
  b.bar.SetMax(50);
  b.bar.SetBrushStyle(2);
  EXPECT_EQ(b.host.invalidations, before);
  b.bar.SetValue(3);
  b.bar.SetStyle(4);
  b.bar.SetOrientation(1);
  b.bar.SetShowText(true);
  b.bar.SetColor(1);
  EXPECT_EQ(b.host.invalidations, before + 5);
}

TEST(ProgressBarTest, StoresOnlyValuesThatDifferFromTheirDefaults) {
  Bar b;
  b.bar.SetColor(gfx::SystemColor(gfx::sys::Highlight));  // stored resolved, so it differs
  PropertyBag bag;
  b.bar.WriteProperties(bag);
  for (const char* key : {"Font", "BrushStyle", "Image", "Max", "Min", "Orientation", "Style", "ShowText", "Value",
                          "Value2", "MetalValue"}) {
    EXPECT_FALSE(bag.Has(key)) << key;
  }
  EXPECT_EQ(bag.Read("Color", Color{0}), Rgb(10, 36, 106));

  // A property set back to its default is removed again.
  b.bar.SetStyle(3);
  b.bar.WriteProperties(bag);
  EXPECT_TRUE(bag.Has("Style"));
  b.bar.SetStyle(0);
  b.bar.WriteProperties(bag);
  EXPECT_FALSE(bag.Has("Style"));
}

TEST(ProgressBarTest, PropertiesSurviveStoringAndLoading) {
  Bar b;
  b.bar.SetColor2(gfx::colors::Black);
  b.bar.SetStyle(9);
  b.bar.SetOrientation(1);
  b.bar.SetShowText(true);
  b.bar.SetMetalValue(true);
  b.bar.SetBrushStyle(2);
  b.bar.SetValue(40);
  b.bar.SetValue2(70);
  gfx::Font font;
  font.face = "宋体";
  font.points = 9;
  b.bar.SetFont(font);
  b.bar.SetImage(gfx::Image(2, 2, gfx::colors::Red));
  PropertyBag bag;
  b.bar.WriteProperties(bag);

  DetachedHost host;
  ProgressBar loaded(host, gfx::ClassicSystemColors());
  loaded.ReadProperties(bag);
  EXPECT_EQ(loaded.Color(), kBlue);
  EXPECT_EQ(loaded.Color2(), gfx::colors::Black);  // black is a real value, not "unset"
  EXPECT_EQ(loaded.Style(), 9);
  EXPECT_EQ(loaded.Orientation(), 1);
  EXPECT_TRUE(loaded.ShowText());
  EXPECT_TRUE(loaded.MetalValue());
  EXPECT_EQ(loaded.BrushStyleForStoring(), 2);
  EXPECT_EQ(loaded.Percent(), 40);
  EXPECT_EQ(loaded.Percent2(), 70);
  EXPECT_EQ(loaded.Font(), font);
  ASSERT_TRUE(loaded.Image().has_value());
  EXPECT_EQ(loaded.Image()->At(1, 1), gfx::colors::Red);
}

TEST(ProgressBarTest, StoredValueIsThePercentagePassedThroughTheSetter) {
  Bar b;
  b.bar.SetMax(200);
  b.bar.SetValue(100);  // 50 %
  PropertyBag bag;
  b.bar.WriteProperties(bag);
  EXPECT_EQ(bag.Read("Value", 0), 50);
  DetachedHost host;
  ProgressBar loaded(host, gfx::ClassicSystemColors());
  loaded.ReadProperties(bag);
  EXPECT_EQ(loaded.Max(), 200);
  EXPECT_EQ(loaded.Percent(), 25);  // 50 × 100 / 200
}

// ---------------------------------------------------------------- style 0 pixels

// The horizontal style-0 bar described pixel by pixel, written independently of
// the painter: what each pixel must be, from the last drawing that covers it.
Color ExpectedStyle0(int x, int y, int w, int h, int percent, Color c) {
  // Frame corners, then the frame rectangle, then the frame lines.
  struct P {
    int x, y;
    Color c;
  };
  const Color frameShadow = 12500670, frameLight = 15724527, outer = 6842472;
  const P corners[] = {{w - 2, 1, outer},
                       {w - 2, h - 1, frameShadow},
                       {w - 1, h - 2, frameShadow},
                       {w - 2, 2, frameShadow},
                       {w - 1, 1, frameShadow},
                       {2, 2, frameShadow},
                       {w - 2, h - 2, 7829367},
                       {1, h - 2, 7829367},
                       {1, 1, 7829367},
                       {w - 3, h - 1, 8224383},
                       {w - 1, h - 3, 8224383},
                       {w - 1, 2, 8224383},
                       {0, h - 3, 8224383},
                       {2, h - 1, 8224383},
                       {2, 0, 8224383},
                       {0, 2, 8224383},
                       {0, h - 2, 10988460},
                       {1, 0, 10988460},
                       {1, h - 1, 10922924},
                       {0, 1, 10922924},
                       {w - 1, h - 1, kWhite},
                       {w - 1, 0, kWhite},
                       {0, h - 1, kWhite},
                       {0, 0, kWhite}};
  for (const P& p : corners) {  // later entries of the table are painted first
    if (p.x == x && p.y == y) return p.c;
  }
  if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return outer;
  if (x == w - 2 && y >= 2 && y <= h - 3) return frameLight;
  if (y == 2 && x >= 2 && x <= w - 3) return frameLight;
  if (x == 2 && y >= 2 && y <= h - 3) return frameLight;
  if (x == 1 && y >= 2 && y <= h - 3) return frameShadow;
  if (y == h - 2 && x >= 2 && x <= w - 3) return frameLight;
  if (y == 1 && x >= 2 && x <= w - 3) return frameShadow;

  // Blocks: the filled length snapped to whole 8-pixel blocks from x = 3.
  int right = static_cast<int>(std::nearbyint(3 + (w - 3) * std::max(0.0, percent / 98.0)));
  right = std::max(3, right - (right - 3) % 8);
  if (right <= 14) right = 12;
  const int bodyRight = w < right + 4 ? right - 4 : right;
  for (int x0 = 9; x0 <= right; x0 += 8) {
    if (x == x0 + 1 || x == x0 + 2) return kWhite;
  }
  if (x < 4 || x >= bodyRight) return kWhite;
  const Color light = LightenColor(c, 150);
  auto gradient = [](Color end, Color start, int i) {
    auto ch = [&](int e, int s) {
      const float step = static_cast<float>(s - e) / 6.0f;
      return static_cast<std::uint8_t>(std::nearbyint(e + static_cast<double>(i) * step));
    };
    return Rgb(ch(gfx::RedOf(end), gfx::RedOf(start)), ch(gfx::GreenOf(end), gfx::GreenOf(start)),
               ch(gfx::BlueOf(end), gfx::BlueOf(start)));
  };
  if (y >= h - 10 && y <= h - 4) return gradient(c, light, y - (h - 10));
  if (y >= 8 && y < h - 8) return c;
  if (y >= 3 && y <= 9) return gradient(light, c, y - 3);
  return kWhite;
}

struct PixelCase {
  int w, h, percent;
};

void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.w << "x" << c.h << " at " << c.percent; }

class ProgressBarStyle0Test : public ::testing::TestWithParam<PixelCase> {};

TEST_P(ProgressBarStyle0Test, EveryPixelAsDescribed) {
  const PixelCase& p = GetParam();
  Bar b(gfx::Size{p.w, p.h});
  b.bar.SetValue(p.percent);
  const gfx::RasterCanvas& canvas = b.Paint();
  int wrong = 0;
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      const Color expected = ExpectedStyle0(x, y, p.w, p.h, b.bar.Percent(), kBlue);
      const Color got = *canvas.GetPixel(Point{x, y});
      if (got != expected && ++wrong <= 10) {
        ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << std::hex << got << ", expected " << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgressBarStyle0Test,
                         ::testing::Values(PixelCase{281, 17, 0}, PixelCase{281, 17, 50}, PixelCase{281, 17, 100},
                                           PixelCase{281, 17, 120}, PixelCase{281, 17, 7}, PixelCase{281, 17, 99},
                                           PixelCase{150, 25, 37}, PixelCase{40, 20, 100}, PixelCase{30, 18, -20}));

TEST(ProgressBarTest, FullBarBodyEndsAt279) {
  Bar b;
  b.bar.SetValue(100);
  const gfx::RasterCanvas& canvas = b.Paint();
  EXPECT_EQ(canvas.GetPixel(Point{278, 7}), kBlue);
  EXPECT_EQ(canvas.GetPixel(Point{279, 7}), Color{15724527});  // the frame's inner line
  // Row 7 is where the lower gradient starts at Color itself.
  EXPECT_EQ(canvas.GetPixel(Point{274, 7}), kWhite);  // the last gap, columns 274-275
  EXPECT_EQ(canvas.GetPixel(Point{275, 7}), kWhite);
  EXPECT_EQ(canvas.GetPixel(Point{276, 7}), kBlue);
}

TEST(ProgressBarTest, HalfBarSnapsTo139) {
  Bar b;
  b.bar.SetValue(50);
  const gfx::RasterCanvas& canvas = b.Paint();
  EXPECT_EQ(canvas.GetPixel(Point{137, 7}), kBlue);
  EXPECT_EQ(canvas.GetPixel(Point{138, 7}), kWhite);  // the gap right at the end, 138-139
  EXPECT_EQ(canvas.GetPixel(Point{139, 7}), kWhite);
  EXPECT_EQ(canvas.GetPixel(Point{140, 7}), kWhite);
  EXPECT_EQ(canvas.GetPixel(Point{136, 3}), Rgb(170, 193, 231));  // top gradient line: LightenColor(Color, 150)
  EXPECT_EQ(canvas.GetPixel(Point{136, 13}), Rgb(170, 193, 231));
}

TEST(ProgressBarTest, ZeroDrawsAnEightPixelStubCutByOneGap) {
  Bar b;
  b.bar.SetValue(0);
  const gfx::RasterCanvas& canvas = b.Paint();
  for (int x = 4; x <= 9; ++x) EXPECT_EQ(canvas.GetPixel(Point{x, 7}), kBlue) << x;
  EXPECT_EQ(canvas.GetPixel(Point{10, 7}), kWhite);
  EXPECT_EQ(canvas.GetPixel(Point{11, 7}), kWhite);
  EXPECT_EQ(canvas.GetPixel(Point{12, 7}), kWhite);
}

TEST(ProgressBarTest, VerticalFillsFromTheBottomInWholeBlocks) {
  Bar b(gfx::Size{17, 100});
  b.bar.SetOrientation(1);
  b.bar.SetValue(50);  // top = round(100 × (1 − 50/98)) = 49, moved down to 52
  const gfx::RasterCanvas& canvas = b.Paint();
  EXPECT_EQ(canvas.GetPixel(Point{5, 51}), kWhite);
  EXPECT_NE(canvas.GetPixel(Point{5, 52}), kWhite);
  EXPECT_EQ(canvas.GetPixel(Point{4, 60}), LightenColor(kBlue, 150));  // left gradient starts light
  EXPECT_EQ(canvas.GetPixel(Point{8, 60}), kBlue);
  EXPECT_EQ(canvas.GetPixel(Point{5, 90}), kWhite);  // a gap row pair: 90-91
  EXPECT_EQ(canvas.GetPixel(Point{5, 91}), kWhite);
  EXPECT_NE(canvas.GetPixel(Point{5, 89}), kWhite);
}

// ---------------------------------------------------------------- the other styles

TEST(ProgressBarTest, Style1HasNoGaps) {
  Bar b;
  b.bar.SetStyle(1);
  b.bar.SetValue(50);
  const gfx::RasterCanvas& canvas = b.Paint();
  for (int x = 4; x < 145; ++x) EXPECT_EQ(canvas.GetPixel(Point{x, 7}), kBlue) << x;
  EXPECT_EQ(canvas.GetPixel(Point{145, 7}), kWhite);
}

TEST(ProgressBarTest, Style3FillsToTheValueWithAFlatLightColour) {
  Bar b;
  b.bar.SetStyle(3);
  b.bar.SetValue(50);
  const gfx::RasterCanvas& canvas = b.Paint();
  EXPECT_EQ(canvas.GetPixel(Point{0, 8}), LightenColor(kBlue, 100));
  EXPECT_EQ(canvas.GetPixel(Point{1, 8}), LightenColor(kBlue, 180));
  EXPECT_EQ(canvas.GetPixel(Point{139, 8}), LightenColor(kBlue, 180));  // X(100) = round(140.5) = 140
  EXPECT_EQ(canvas.GetPixel(Point{140, 8}), kWhite);
}

TEST(ProgressBarTest, Style6IsDarkWithABlendedFrame) {
  Bar b;
  b.bar.SetStyle(6);
  b.bar.SetValue(50);
  const gfx::RasterCanvas& canvas = b.Paint();
  EXPECT_EQ(canvas.GetPixel(Point{0, 8}), BlendColor(kBlue, 0, 200, gfx::ClassicSystemColors()));
  EXPECT_EQ(canvas.GetPixel(Point{2, 8}), gfx::colors::Black);  // the gradient starts at black
  EXPECT_EQ(canvas.GetPixel(Point{250, 8}), gfx::colors::Black);
  EXPECT_NE(canvas.GetPixel(Point{130, 8}), gfx::colors::Black);
}

TEST(ProgressBarTest, Style7HatchesInsideABumpEdge) {
  Bar b;
  b.bar.SetStyle(7);
  b.bar.SetValue(50);
  const gfx::RasterCanvas& canvas = b.Paint();
  EXPECT_EQ(canvas.GetPixel(Point{10, 0}), Rgb(212, 208, 200));  // bump: light outside
  EXPECT_EQ(canvas.GetPixel(Point{10, 1}), Rgb(64, 64, 64));     // then dark shadow
  EXPECT_EQ(canvas.GetPixel(Point{4, 8}), kBlue);                // cross hatch: column 4
  EXPECT_EQ(canvas.GetPixel(Point{5, 8}), LightenColor(kBlue, 140));
  EXPECT_EQ(canvas.GetPixel(Point{200, 8}), kWhite);
}

TEST(ProgressBarTest, Style8PatternOnlyWithAnImage) {
  Bar b;
  b.bar.SetStyle(8);
  b.bar.SetValue(100);
  EXPECT_EQ(b.Paint().GetPixel(Point{100, 8}), kWhite);
  b.bar.SetImage(gfx::Image(4, 4, gfx::colors::Red));
  EXPECT_EQ(b.Paint().GetPixel(Point{100, 8}), gfx::colors::Red);
}

TEST(ProgressBarTest, Style9IsSilverWithTheRoundedFrame) {
  Bar b;
  b.bar.SetStyle(9);
  b.bar.SetValue(50);
  const gfx::RasterCanvas& canvas = b.Paint();
  EXPECT_EQ(canvas.GetPixel(Point{250, 12}), gfx::colors::Silver);
  EXPECT_EQ(canvas.GetPixel(Point{279, 1}), Color{6842472});
  EXPECT_EQ(canvas.GetPixel(Point{0, 0}), kWhite);
  EXPECT_NE(canvas.GetPixel(Point{50, 12}), gfx::colors::Silver);  // the value's band
}

TEST(ProgressBarTest, Style2SearchingTextIsCentred) {
  Bar b;
  b.bar.SetStyle(2);
  b.bar.SetShowText(true);
  b.bar.SetValue(30);
  const gfx::RasterCanvas& canvas = b.Paint();
  // "Searching.." is 11 boxes of 6 × 10: left round(140.5 − 33) = 108 (halves to even), top round(8.5 − 5) = 4.
  EXPECT_EQ(canvas.GetPixel(Point{108, 4}), gfx::colors::Black);
  EXPECT_EQ(canvas.GetPixel(Point{173, 13}), gfx::colors::Black);
  EXPECT_NE(canvas.GetPixel(Point{107, 8}), gfx::colors::Black);
  EXPECT_NE(canvas.GetPixel(Point{174, 8}), gfx::colors::Black);
}

TEST(ProgressBarTest, TextLayerIsEmptyOutsideStyle2) {
  Bar plain;
  plain.bar.SetValue(60);
  Bar withText;
  withText.bar.SetValue(60);
  withText.bar.SetShowText(true);
  EXPECT_EQ(plain.Paint().Pixels(), withText.Paint().Pixels());
}

TEST(ProgressBarTest, NothingToPaintAtZeroSize) {
  Bar b(gfx::Size{0, 0});
  gfx::RasterCanvas canvas(gfx::Size{4, 4});
  b.bar.Paint(canvas);
  EXPECT_EQ(canvas.GetPixel(Point{0, 0}), kWhite);
}

}  // namespace
}  // namespace controls
