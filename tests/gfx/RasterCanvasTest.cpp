// The canvas contract on the software canvas: end points, edges, clipping,
// gradients, edges, hatches, patterns, regions.
#include "gfx/RasterCanvas.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace gfx {
namespace {

constexpr Color W = colors::White;
constexpr Color K = colors::Black;
constexpr Color R = colors::Red;

// The canvas as rows of characters: '.' white, '#' black, 'r' red, '?' anything else.
std::string Picture(const RasterCanvas& c) {
  std::string out;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      const Color p = *c.GetPixel(Point{x, y});
      out += p == W ? '.' : p == K ? '#' : p == R ? 'r' : '?';
    }
    out += '\n';
  }
  return out;
}

struct LineCase {
  Point from, to;
  const char* picture;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << "(" << c.from.x << "," << c.from.y << ")->(" << c.to.x << "," << c.to.y << ")";
}

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, EndPointIsNotPainted) {
  RasterCanvas c(Size{5, 3});
  c.DrawLine(GetParam().from, GetParam().to, K);
  EXPECT_EQ(Picture(c), GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(Directions, LineTest,
                         ::testing::Values(LineCase{{0, 1}, {4, 1}, ".....\n####.\n.....\n"},
                                           LineCase{{4, 1}, {0, 1}, ".....\n.####\n.....\n"},
                                           LineCase{{2, 0}, {2, 3}, "..#..\n..#..\n..#..\n"},
                                           LineCase{{2, 2}, {2, 0}, ".....\n..#..\n..#..\n"},
                                           LineCase{{0, 0}, {3, 3}, "#....\n.#...\n..#..\n"},
                                           LineCase{{1, 1}, {1, 1}, ".....\n.....\n.....\n"},
                                           // Halfway between two rows the smaller one is painted, as GDI does.
                                           LineCase{{0, 0}, {4, 2}, "##...\n..##.\n.....\n"},
                                           LineCase{{4, 2}, {0, 0}, ".#...\n..##.\n....#\n"},
                                           // Lines leaving the surface are clipped, never an error.
                                           LineCase{{-5, 2}, {50, 2}, ".....\n.....\n#####\n"}));

TEST(RasterCanvasTest, FillRectExcludesRightAndBottomEdges) {
  RasterCanvas c(Size{5, 4});
  c.FillRect(Rect{1, 1, 3, 3}, K);
  c.FillRect(Rect{4, 4, 2, 2}, R);  // inverted: nothing
  EXPECT_EQ(Picture(c),
            ".....\n"
            ".##..\n"
            ".##..\n"
            ".....\n");
}

TEST(RasterCanvasTest, FrameRectPaintsTheRectanglesOutermostPixels) {
  RasterCanvas c(Size{5, 4});
  c.FrameRect(Rect{0, 0, 5, 4}, K);
  c.FrameRect(Rect{2, 1, 3, 2}, R);
  EXPECT_EQ(Picture(c),
            "#####\n"
            "#.r.#\n"
            "#...#\n"
            "#####\n");
}

TEST(RasterCanvasTest, PixelsOutsideTheSurfaceAreIgnored) {
  RasterCanvas c(Size{3, 2});
  c.SetPixel(Point{-1, 0}, K);
  c.SetPixel(Point{3, 0}, K);
  c.FillRect(Rect{-10, -10, 100, 1}, R);
  EXPECT_FALSE(c.GetPixel(Point{3, 1}).has_value());
  EXPECT_FALSE(c.GetPixel(Point{0, -1}).has_value());
  EXPECT_EQ(Picture(c), "rrr\n...\n");
}

TEST(RasterCanvasTest, SystemColoursResolveThroughTheCanvasTable) {
  RasterCanvas c(Size{2, 1});
  c.SetPixel(Point{0, 0}, SystemColor(sys::ButtonFace));
  EXPECT_EQ(c.GetPixel(Point{0, 0}), Rgb(212, 208, 200));
  EXPECT_EQ(c.Resolve(SystemColor(sys::ButtonShadow)), Rgb(128, 128, 128));
}

TEST(RasterCanvasTest, ClipRegionLimitsEveryDrawingUntilLifted) {
  RasterCanvas c(Size{5, 3});
  c.SetClip(Region::FromRect(Rect{1, 0, 3, 3}));
  c.FillRect(Rect{0, 0, 5, 1}, K);
  c.DrawLine(Point{0, 1}, Point{5, 1}, R);
  c.SetPixel(Point{4, 2}, K);
  c.SetClip(std::nullopt);
  c.SetPixel(Point{0, 2}, K);
  EXPECT_EQ(Picture(c),
            ".##..\n"
            ".rr..\n"
            "#....\n");
}

TEST(RasterCanvasTest, GradientStepsFromStartToEndInclusive) {
  RasterCanvas c(Size{2, 5});
  c.FillGradient(Rect{0, 0, 2, 5}, Rgb(0, 0, 0), Rgb(200, 100, 10), GradientAxis::TopToBottom);
  const Color expected[] = {Rgb(0, 0, 0), Rgb(50, 25, 2), Rgb(100, 50, 5), Rgb(150, 75, 8), Rgb(200, 100, 10)};
  for (int y = 0; y < 5; ++y) {
    EXPECT_EQ(c.GetPixel(Point{0, y}), expected[y]) << y;
    EXPECT_EQ(c.GetPixel(Point{1, y}), expected[y]) << y;
  }
}

TEST(RasterCanvasTest, GradientMayRunPastTheSurface) {
  // Rows 2..12 span the gradient; only rows 2..3 are on the surface.
  RasterCanvas c(Size{1, 4});
  c.FillGradient(Rect{0, 2, 1, 13}, Rgb(0, 0, 0), Rgb(100, 100, 100), GradientAxis::TopToBottom);
  EXPECT_EQ(c.GetPixel(Point{0, 1}), W);
  EXPECT_EQ(c.GetPixel(Point{0, 2}), Rgb(0, 0, 0));
  EXPECT_EQ(c.GetPixel(Point{0, 3}), Rgb(10, 10, 10));
}

TEST(RasterCanvasTest, GradientAcrossColumnsAndSingleLine) {
  RasterCanvas c(Size{4, 1});
  c.FillGradient(Rect{1, 0, 4, 1}, Rgb(0, 0, 0), Rgb(3, 30, 255), GradientAxis::LeftToRight);
  EXPECT_EQ(c.GetPixel(Point{0, 0}), W);
  EXPECT_EQ(c.GetPixel(Point{1, 0}), Rgb(0, 0, 0));
  EXPECT_EQ(c.GetPixel(Point{2, 0}), Rgb(2, 15, 128));  // 1.5 → 2, 127.5 → 128: halves to even
  EXPECT_EQ(c.GetPixel(Point{3, 0}), Rgb(3, 30, 255));
  RasterCanvas one(Size{1, 1});
  one.FillGradient(Rect{0, 0, 1, 1}, R, K, GradientAxis::TopToBottom);
  EXPECT_EQ(one.GetPixel(Point{0, 0}), R);
}

TEST(RasterCanvasTest, SunkenEdgeLayout) {
  RasterCanvas c(Size{5, 5});
  c.DrawEdge(Rect{0, 0, 5, 5}, EdgeStyle::Sunken);
  const Color shadow = Rgb(128, 128, 128), dark = Rgb(64, 64, 64);
  const Color light = Rgb(212, 208, 200), high = W;
  // Outer ring: shadow top/left, highlight bottom/right (which owns the two odd corners).
  EXPECT_EQ(c.GetPixel(Point{0, 0}), shadow);
  EXPECT_EQ(c.GetPixel(Point{3, 0}), shadow);
  EXPECT_EQ(c.GetPixel(Point{4, 0}), high);
  EXPECT_EQ(c.GetPixel(Point{0, 4}), high);
  EXPECT_EQ(c.GetPixel(Point{4, 4}), high);
  // Inner ring: dark shadow top/left, light bottom/right.
  EXPECT_EQ(c.GetPixel(Point{1, 1}), dark);
  EXPECT_EQ(c.GetPixel(Point{2, 1}), dark);
  EXPECT_EQ(c.GetPixel(Point{3, 1}), light);
  EXPECT_EQ(c.GetPixel(Point{1, 3}), light);
  EXPECT_EQ(c.GetPixel(Point{2, 2}), W);
}

TEST(RasterCanvasTest, EdgeStylesDifferInTheirRings) {
  auto ring = [](EdgeStyle s) {
    RasterCanvas c(Size{6, 6});
    c.DrawEdge(Rect{0, 0, 6, 6}, s);
    return std::vector<Color>{*c.GetPixel(Point{2, 0}), *c.GetPixel(Point{2, 1}), *c.GetPixel(Point{2, 5}),
                              *c.GetPixel(Point{2, 4})};
  };
  const Color shadow = Rgb(128, 128, 128), dark = Rgb(64, 64, 64), light = Rgb(212, 208, 200);
  EXPECT_EQ(ring(EdgeStyle::Etched), (std::vector<Color>{shadow, W, W, shadow}));
  EXPECT_EQ(ring(EdgeStyle::Bump), (std::vector<Color>{light, dark, dark, light}));
  EXPECT_EQ(ring(EdgeStyle::Raised), (std::vector<Color>{light, W, dark, shadow}));
}

TEST(RasterCanvasTest, CrossHatchIsAlignedToTheSurfaceOrigin) {
  RasterCanvas c(Size{10, 10});
  c.FillHatch(Rect{2, 2, 10, 10}, HatchStyle::Cross, K, R);
  EXPECT_EQ(c.GetPixel(Point{1, 4}), W);  // outside the rectangle
  EXPECT_EQ(c.GetPixel(Point{3, 3}), K);  // the horizontal line is row 3 of every 8
  EXPECT_EQ(c.GetPixel(Point{9, 3}), K);
  EXPECT_EQ(c.GetPixel(Point{4, 2}), K);  // the vertical line is column 4 of every 8
  EXPECT_EQ(c.GetPixel(Point{4, 9}), K);
  EXPECT_EQ(c.GetPixel(Point{3, 4}), R);
  EXPECT_EQ(c.GetPixel(Point{5, 9}), R);
}

TEST(RasterCanvasTest, PatternRepeatsFromTheSurfaceOrigin) {
  Image pattern(2, 2, W);
  pattern.Set(0, 0, K);
  RasterCanvas c(Size{5, 3});
  c.FillPattern(Rect{1, 0, 5, 3}, pattern);
  EXPECT_EQ(Picture(c),
            "..#.#\n"
            ".....\n"
            "..#.#\n");
  c.FillPattern(Rect{0, 0, 5, 3}, Image{});  // an empty pattern paints nothing
  EXPECT_EQ(c.GetPixel(Point{0, 0}), W);
}

TEST(RasterCanvasTest, ImageWithTransparentColour) {
  Image image(3, 1, R);
  image.Set(1, 0, W);
  RasterCanvas c(Size{4, 2});
  c.FillRect(Rect{0, 0, 4, 2}, K);
  c.DrawImage(Point{1, 1}, image, W);
  EXPECT_EQ(Picture(c), "####\n#r#r\n");
  c.DrawImage(Point{0, 0}, image);
  EXPECT_EQ(Picture(c), "r.r#\n#r#r\n");
}

TEST(RasterCanvasTest, RegionFillAndOutline) {
  RasterCanvas c(Size{5, 5});
  const Region square = Region::FromRect(Rect{0, 0, 5, 5});
  c.FillRegion(square, R);
  c.FrameRegion(square, K);
  EXPECT_EQ(Picture(c),
            "#####\n"
            "#rrr#\n"
            "#rrr#\n"
            "#rrr#\n"
            "#####\n");
}

TEST(RasterCanvasTest, ResizeGivesAWhiteSurface) {
  RasterCanvas c(Size{2, 2});
  c.FillRect(Rect{0, 0, 2, 2}, K);
  c.Resize(Size{3, 1});
  EXPECT_EQ(c.GetSize(), (Size{3, 1}));
  EXPECT_EQ(Picture(c), "...\n");
  c.Resize(Size{-4, 2});
  EXPECT_EQ(c.GetSize(), (Size{0, 0}));
}

TEST(RasterCanvasTest, TextChangesOnlyPixelsNearItsBoxTowardsItsColour) {
  // Whatever font draws it: something is drawn, in the colour given (or blended
  // towards it on white), with a transparent background, near the measured box.
  RasterCanvas c(Size{60, 30});
  const Font font;
  const Size box = c.MeasureText("Ab", font);
  ASSERT_GT(box.width, 0);
  ASSERT_GT(box.height, 0);
  c.DrawString(Point{10, 5}, "Ab", font, R);
  int changed = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 60; ++x) {
      const Color p = *c.GetPixel(Point{x, y});
      if (p == W) continue;
      ++changed;
      EXPECT_EQ(RedOf(p), 255) << x << "," << y;  // red on white keeps the red channel
      EXPECT_GE(x, 10 - 2);
      EXPECT_LT(x, 10 + box.width + 2);
      EXPECT_GE(y, 5 - 2);
      EXPECT_LT(y, 5 + box.height + 2);
    }
  }
  EXPECT_GT(changed, 5);
  EXPECT_EQ(c.MeasureText("", font), Size{});
}

}  // namespace
}  // namespace gfx
