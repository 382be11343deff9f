// The GDI canvas keeps the canvas contract pixel for pixel with the software canvas.
#include "gfx/win32/GdiCanvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "gfx/RasterCanvas.h"

namespace gfx::win32 {
namespace {

// The pixels where two canvases differ, described for a failure message ("" when none).
std::string Differences(const Canvas& a, const Canvas& b) {
  std::ostringstream out;
  int count = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const auto pa = a.GetPixel(Point{x, y});
      const auto pb = b.GetPixel(Point{x, y});
      if (pa == pb) continue;
      if (++count <= 12) {
        out << " (" << x << "," << y << ") raster " << std::hex << pa.value_or(0xFFFFFFFF) << " gdi "
            << pb.value_or(0xFFFFFFFF) << std::dec;
      }
    }
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ:" + out.str();
}

struct Scene {
  const char* name;
  std::function<void(Canvas&)> draw;
};

void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

Image Checker() {
  Image image(3, 2, colors::White);
  image.Set(0, 0, Rgb(10, 20, 30));
  image.Set(2, 1, Rgb(200, 100, 0));
  return image;
}

const Scene kScenes[] = {
    {"lines",
     [](Canvas& c) {
       c.DrawLine(Point{2, 3}, Point{30, 3}, colors::Red);
       c.DrawLine(Point{30, 5}, Point{2, 5}, colors::Blue);
       c.DrawLine(Point{4, 8}, Point{4, 28}, colors::Black);
       c.DrawLine(Point{6, 28}, Point{6, 8}, colors::Green);
       c.DrawLine(Point{10, 10}, Point{10, 10}, colors::Black);
       c.DrawLine(Point{-5, 29}, Point{60, 29}, Rgb(1, 2, 3));
     }},
    {"diagonals",
     [](Canvas& c) {
       const Point centre{20, 15};
       // Every octant, with ends where the exact line passes halfway between pixels.
       const Point ends[] = {{34, 20}, {25, 29}, {15, 29}, {6, 20},  {6, 10}, {15, 1},
                             {25, 1},  {34, 10}, {32, 27}, {35, 20}, {5, 10}};
       for (const Point& e : ends) c.DrawLine(centre, e, colors::Black);
     }},
    {"fills and frames",
     [](Canvas& c) {
       c.FillRect(Rect{1, 1, 20, 12}, Rgb(49, 106, 197));
       c.FillRect(Rect{30, 5, 25, 9}, colors::Red);
       c.FrameRect(Rect{0, 0, 40, 30}, Rgb(104, 104, 104));
       c.FrameRect(Rect{22, 14, 23, 15}, colors::Black);
       c.SetPixel(Point{39, 29}, colors::Blue);
       c.SetPixel(Point{40, 0}, colors::Blue);
     }},
    {"system colours",
     [](Canvas& c) {
       c.FillRect(Rect{0, 0, 20, 30}, SystemColor(sys::ButtonFace));
       c.DrawLine(Point{0, 5}, Point{40, 5}, SystemColor(sys::Highlight));
     }},
    {"edges",
     [](Canvas& c) {
       c.DrawEdge(Rect{0, 0, 20, 15}, EdgeStyle::Etched);
       c.DrawEdge(Rect{20, 0, 40, 15}, EdgeStyle::Bump);
       c.DrawEdge(Rect{0, 15, 20, 30}, EdgeStyle::Sunken);
       c.DrawEdge(Rect{20, 15, 40, 30}, EdgeStyle::Raised);
     }},
    {"hatches",
     [](Canvas& c) {
       for (int s = 0; s < 6; ++s) {
         c.FillHatch(Rect{s * 6 + 1, 3, s * 6 + 7, 27}, static_cast<HatchStyle>(s), Rgb(49, 106, 197),
                     Rgb(170, 193, 231));
       }
     }},
    {"pattern and images",
     [](Canvas& c) {
       c.FillPattern(Rect{1, 1, 20, 20}, Checker());
       c.DrawImage(Point{25, 5}, Checker());
       c.DrawImage(Point{30, 15}, Checker(), colors::White);
     }},
    {"gradients",
     [](Canvas& c) {
       c.FillGradient(Rect{0, 0, 40, 22}, Rgb(239, 239, 239), Rgb(216, 216, 216), GradientAxis::TopToBottom);
       c.FillGradient(Rect{0, 16, 40, 58}, Rgb(216, 216, 216), Rgb(239, 239, 239), GradientAxis::TopToBottom);
       c.FillGradient(Rect{5, 2, 35, 6}, colors::Black, colors::Red, GradientAxis::LeftToRight);
     }},
    {"regions",
     [](Canvas& c) {
       c.FillRegion(Region::FromEllipse(Rect{1, 1, 19, 15}), colors::Red);
       c.FillRegion(Region::FromPolygon({{20, 29}, {30, 16}, {39, 29}}), colors::Blue);
       c.FrameRegion(Region::FromRoundRect(Rect{20, 0, 40, 15}, 15, 15), colors::Black);
     }},
    {"clip",
     [](Canvas& c) {
       c.SetClip(Region::FromEllipse(Rect{0, 0, 40, 30}));
       c.FillRect(Rect{0, 0, 40, 30}, colors::Black);
       c.DrawLine(Point{0, 2}, Point{40, 2}, colors::Red);
       c.SetClip(std::nullopt);
       c.SetPixel(Point{0, 0}, colors::Blue);
     }},
};

class GdiAgreesWithRaster : public ::testing::TestWithParam<Scene> {};

TEST_P(GdiAgreesWithRaster, SamePixels) {
  RasterCanvas raster(Size{40, 30}, PlatformSystemColors());
  GdiCanvas gdi(Size{40, 30});
  ASSERT_TRUE(gdi.IsValid());
  GetParam().draw(raster);
  GetParam().draw(gdi);
  EXPECT_EQ(Differences(raster, gdi), "") << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, GdiAgreesWithRaster, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& scene) {
                           std::string name;
                           for (const char* p = scene.param.name; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

TEST(GdiCanvasTest, EdgesWithAnotherTableFollowThatTable) {
  RasterCanvas raster(Size{10, 10}, ClassicSystemColors());
  GdiCanvas gdi(Size{10, 10}, ClassicSystemColors());
  raster.DrawEdge(Rect{0, 0, 10, 10}, EdgeStyle::Sunken);
  gdi.DrawEdge(Rect{0, 0, 10, 10}, EdgeStyle::Sunken);
  EXPECT_EQ(Differences(raster, gdi), "");
}

TEST(GdiCanvasTest, BufferOnlyGrowsAndKeepsItsPixelsWhenShrinking) {
  GdiCanvas gdi(Size{20, 10});
  gdi.FillRect(Rect{0, 0, 20, 10}, colors::Red);
  gdi.Resize(Size{10, 5});
  EXPECT_EQ(gdi.GetSize(), (Size{10, 5}));
  EXPECT_EQ(gdi.GetPixel(Point{9, 4}), colors::Red);
  EXPECT_FALSE(gdi.GetPixel(Point{10, 4}).has_value());
  // Drawing is clipped to the surface, not to the larger buffer behind it.
  gdi.FillRect(Rect{0, 0, 20, 10}, colors::Blue);
  gdi.Resize(Size{20, 10});
  EXPECT_EQ(gdi.GetPixel(Point{9, 4}), colors::Blue);
  EXPECT_EQ(gdi.GetPixel(Point{15, 8}), colors::Red);
  gdi.Resize(Size{30, 10});  // grows: a new white buffer
  ASSERT_TRUE(gdi.IsValid());
  EXPECT_EQ(gdi.GetPixel(Point{29, 9}), colors::White);
}

TEST(GdiCanvasTest, CopyToMovesThePixelsInOneStep) {
  GdiCanvas source(Size{8, 6});
  source.FillRect(Rect{0, 0, 8, 6}, colors::Red);
  source.SetPixel(Point{7, 5}, colors::Blue);
  GdiCanvas target(Size{12, 10});
  ASSERT_TRUE(source.CopyTo(target.Dc(), Point{2, 3}));
  EXPECT_EQ(target.GetPixel(Point{1, 3}), colors::White);
  EXPECT_EQ(target.GetPixel(Point{2, 3}), colors::Red);
  EXPECT_EQ(target.GetPixel(Point{9, 8}), colors::Blue);
  EXPECT_EQ(target.GetPixel(Point{10, 9}), colors::White);
}

TEST(GdiCanvasTest, DirectCanvasDrawsOnTheGivenContext) {
  GdiCanvas buffer(Size{6, 6});
  GdiCanvas direct(buffer.Dc(), Size{6, 6});
  direct.FillRect(Rect{1, 1, 3, 3}, colors::Red);
  EXPECT_EQ(buffer.GetPixel(Point{2, 2}), colors::Red);
  EXPECT_EQ(direct.GetPixel(Point{2, 2}), colors::Red);
  EXPECT_FALSE(direct.CopyTo(buffer.Dc()));
}

TEST(GdiCanvasTest, NativeRegionCoversTheSamePixels) {
  const Region shapes[] = {Region::FromEllipse(Rect{0, 0, 33, 21}),
                           Region::FromPolygon({{16, 0}, {0, 22}, {11, 22}, {11, 33}, {22, 33}, {22, 22}, {33, 22}}),
                           Region::FromRoundRect(Rect{0, 0, 80, 33}, 15, 15)};
  for (const Region& shape : shapes) {
    const base::win32::OwnedRegion native = CreateNativeRegion(shape);
    ASSERT_TRUE(native);
    for (int y = -1; y < 35; ++y) {
      for (int x = -1; x < 82; ++x) {
        ASSERT_EQ(::PtInRegion(native.Get(), x, y) != FALSE, shape.Contains(Point{x, y})) << x << "," << y;
      }
    }
  }
}

TEST(GdiCanvasTest, TextIsDrawnAndMeasured) {
  GdiCanvas gdi(Size{80, 33});
  Font font;
  font.face = "Tahoma";
  font.points = 9;
  const Size box = gdi.MeasureText("Scan", font);
  EXPECT_GT(box.width, 10);
  EXPECT_GT(box.height, 8);
  gdi.DrawString(Point{5, 5}, "Scan", font, colors::Red);
  int red = 0;
  for (int y = 0; y < 33; ++y) {
    for (int x = 0; x < 80; ++x) red += gdi.GetPixel(Point{x, y}) != colors::White;
  }
  EXPECT_GT(red, 10);
}

}  // namespace
}  // namespace gfx::win32
