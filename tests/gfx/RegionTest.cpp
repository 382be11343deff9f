// Regions: which pixels each shape covers.
#include "gfx/Region.h"

#include <gtest/gtest.h>

#include <string>

namespace gfx {
namespace {

// The region as rows of '#' and '.', for `size` pixels from the origin.
std::string Picture(const Region& r, Size size) {
  std::string out;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) out += r.Contains(Point{x, y}) ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(RegionTest, RectangleCoversItsPixelsRightAndBottomExclusive) {
  const Region r = Region::FromRect(Rect{1, 1, 4, 3});
  EXPECT_EQ(Picture(r, Size{5, 4}),
            ".....\n"
            ".###.\n"
            ".###.\n"
            ".....\n");
  EXPECT_EQ(r.Bounds(), (Rect{1, 1, 4, 3}));
  EXPECT_EQ(r.Shape(), RegionShape::Rectangle);
  EXPECT_TRUE(Region::FromRect(Rect{3, 3, 3, 9}).IsEmpty());
  EXPECT_TRUE(Region::FromRect(Rect{5, 5, 1, 1}).IsEmpty());
}

TEST(RegionTest, EllipseIsInscribedAndSymmetric) {
  const Region r = Region::FromEllipse(Rect{0, 0, 8, 6});
  EXPECT_EQ(Picture(r, Size{8, 6}),
            "..####..\n"
            ".######.\n"
            "########\n"
            "########\n"
            ".######.\n"
            "..####..\n");
  EXPECT_EQ(r.Bounds(), (Rect{0, 0, 8, 6}));
}

TEST(RegionTest, RoundRectCutsOnlyTheCorners) {
  const Region r = Region::FromRoundRect(Rect{0, 0, 30, 20}, 15, 15);
  EXPECT_FALSE(r.Contains(Point{0, 0}));
  EXPECT_FALSE(r.Contains(Point{29, 19}));
  EXPECT_FALSE(r.Contains(Point{1, 1}));
  EXPECT_TRUE(r.Contains(Point{7, 0}));  // the straight top edge starts after the corner
  EXPECT_TRUE(r.Contains(Point{0, 10}));
  EXPECT_TRUE(r.Contains(Point{15, 10}));
  EXPECT_EQ(r.CornerSize(), (Size{15, 15}));
}

TEST(RegionTest, TriangleByPixelCentres) {
  const Region r = Region::FromPolygon({{0, 4}, {2, 0}, {4, 4}});
  EXPECT_EQ(Picture(r, Size{4, 4}),
            "....\n"
            ".##.\n"
            ".##.\n"
            "####\n");
  EXPECT_EQ(r.ShapeRect(), (Rect{0, 0, 4, 4}));
}

TEST(RegionTest, PolygonUsesTheWindingRule) {
  // A pentagram: with the even-odd rule its centre would be a hole.
  const Region star = Region::FromPolygon({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
  EXPECT_TRUE(star.Contains(Point{50, 50}));
  EXPECT_TRUE(star.Contains(Point{50, 10}));
  EXPECT_FALSE(star.Contains(Point{5, 80}));
  // Runs that touch within one row are merged into one.
  for (std::size_t i = 1; i < star.Spans().size(); ++i) {
    const Span& a = star.Spans()[i - 1];
    const Span& b = star.Spans()[i];
    EXPECT_TRUE(a.y < b.y || a.right < b.left) << "row " << b.y;
  }
}

TEST(RegionTest, DegeneratePolygonsAreEmpty) {
  EXPECT_TRUE(Region::FromPolygon({}).IsEmpty());
  EXPECT_TRUE(Region::FromPolygon({{0, 0}, {10, 10}}).IsEmpty());
  EXPECT_TRUE(Region::FromPolygon({{0, 0}, {5, 5}, {10, 10}}).IsEmpty());
  EXPECT_EQ(Region::FromPolygon({}).Bounds(), Rect{});
}

TEST(RegionTest, EqualityComparesCoveredPixels) {
  EXPECT_EQ(Region::FromRect(Rect{0, 0, 4, 4}), Region::FromPolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
  EXPECT_FALSE(Region::FromRect(Rect{0, 0, 4, 4}) == Region::FromEllipse(Rect{0, 0, 4, 4}));
}

}  // namespace
}  // namespace gfx
