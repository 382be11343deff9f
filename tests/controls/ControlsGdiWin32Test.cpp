// The controls painted through GDI match the software canvas on every pixel but
// their text, which each canvas draws with its own font.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/Abutton.h"
#include "controls/ProgressBar.h"
#include "gfx/RasterCanvas.h"
#include "gfx/win32/GdiCanvas.h"

namespace controls {
namespace {

using gfx::Point;
using gfx::Rect;

// Passes every drawing on to another canvas and notes where text went.
class TextRecorder final : public gfx::Canvas {
 public:
  explicit TextRecorder(gfx::Canvas& inner) : Canvas(inner.Colors()), inner_(inner) {}
  std::vector<Rect> boxes;

  gfx::Size GetSize() const override { return inner_.GetSize(); }
  void SetClip(std::optional<gfx::Region> clip) override { inner_.SetClip(std::move(clip)); }
  void FillRect(const Rect& r, gfx::Color c) override { inner_.FillRect(r, c); }
  void DrawLine(Point a, Point b, gfx::Color c) override { inner_.DrawLine(a, b, c); }
  void FrameRect(const Rect& r, gfx::Color c) override { inner_.FrameRect(r, c); }
  std::optional<gfx::Color> GetPixel(Point p) const override { return inner_.GetPixel(p); }
  void SetPixel(Point p, gfx::Color c) override { inner_.SetPixel(p, c); }
  gfx::Size MeasureText(std::string_view t, const gfx::Font& f) const override { return inner_.MeasureText(t, f); }
  void DrawString(Point p, std::string_view t, const gfx::Font& f, gfx::Color c) override {
    const gfx::Size s = inner_.MeasureText(t, f);
    boxes.push_back(Rect{p.x, p.y, p.x + s.width, p.y + s.height});
    inner_.DrawString(p, t, f, c);
  }
  void DrawEdge(const Rect& r, gfx::EdgeStyle s) override { inner_.DrawEdge(r, s); }
  void FillHatch(const Rect& r, gfx::HatchStyle s, gfx::Color f, gfx::Color b) override {
    inner_.FillHatch(r, s, f, b);
  }
  void FillPattern(const Rect& r, const gfx::Image& p) override { inner_.FillPattern(r, p); }
  void DrawImage(Point p, const gfx::Image& i, std::optional<gfx::Color> t) override { inner_.DrawImage(p, i, t); }
  void FillRegion(const gfx::Region& r, gfx::Color c) override { inner_.FillRegion(r, c); }

 private:
  gfx::Canvas& inner_;
};

// Paints with `paint` onto both canvases and describes the non-text pixels that
// differ. Pixels within `margin` of a text's box belong to the text (glyphs may
// reach a pixel or two beyond their advance box; drawings placed around a text
// move with its measured size).
std::string Compare(gfx::Size size, const std::function<void(gfx::Canvas&)>& paint, gfx::Size margin = {2, 2}) {
  gfx::RasterCanvas raster(size, gfx::PlatformSystemColors());
  gfx::win32::GdiCanvas gdi(size);
  if (!gdi.IsValid()) return "no GDI canvas";
  TextRecorder rasterText(raster);
  TextRecorder gdiText(gdi);
  paint(rasterText);
  paint(gdiText);
  std::vector<Rect> text = rasterText.boxes;
  text.insert(text.end(), gdiText.boxes.begin(), gdiText.boxes.end());
  auto isText = [&](Point p) {
    for (const Rect& r : text) {
      if (r.Inflated(margin.width, margin.height).Contains(p)) return true;
    }
    return false;
  };
  std::ostringstream out;
  int differ = 0, compared = 0;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      if (isText(Point{x, y})) continue;
      ++compared;
      const auto a = raster.GetPixel(Point{x, y});
      const auto b = gdi.GetPixel(Point{x, y});
      if (a != b && ++differ <= 10) {
        out << " (" << x << "," << y << ") raster " << std::hex << a.value_or(0) << " gdi " << b.value_or(0)
            << std::dec;
      }
    }
  }
  // The text boxes must leave most of the control to compare.
  if (compared * 10 < size.width * size.height * 6) return "text covers too much: " + std::to_string(compared);
  return differ == 0 ? "" : std::to_string(differ) + " pixels differ:" + out.str();
}

struct BarCase {
  int style, orientation, value;
  bool text;
};

void PrintTo(const BarCase& c, std::ostream* os) {
  *os << "style " << c.style << (c.orientation ? " vertical" : "") << " at " << c.value << (c.text ? " text" : "");
}

class ProgressBarGdiTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(ProgressBarGdiTest, SamePixelsAsTheRasterCanvas) {
  const BarCase& c = GetParam();
  const gfx::Size size = c.orientation ? gfx::Size{17, 120} : gfx::Size{281, 17};
  EXPECT_EQ(Compare(size,
                    [&](gfx::Canvas& canvas) {
                      DetachedHost host;
                      ProgressBar bar(host);
                      bar.SetColor(12937777);
                      bar.SetColor2(12937777);
                      bar.Resize(size);
                      bar.SetStyle(c.style);
                      bar.SetOrientation(c.orientation);
                      bar.SetShowText(c.text);
                      bar.SetMetalValue(c.style == 9 && c.text);
                      bar.SetValue2(30);
                      bar.SetImage(gfx::Image(3, 3, gfx::Rgb(200, 10, 10)));
                      bar.SetValue(c.value);
                      bar.Paint(canvas);
                    }),
            "");
}

INSTANTIATE_TEST_SUITE_P(Looks, ProgressBarGdiTest,
                         ::testing::Values(BarCase{0, 0, 0, false}, BarCase{0, 0, 50, false}, BarCase{0, 0, 100, false},
                                           BarCase{0, 1, 50, false}, BarCase{1, 0, 50, false}, BarCase{2, 0, 50, true},
                                           BarCase{2, 1, 50, false}, BarCase{3, 0, 50, false}, BarCase{4, 0, 50, false},
                                           BarCase{5, 0, 50, false}, BarCase{6, 0, 50, false}, BarCase{7, 0, 50, false},
                                           BarCase{8, 0, 50, false}, BarCase{9, 0, 50, false},
                                           BarCase{9, 0, 60, true}));

struct ButtonCase {
  Abutton::Style style;
  const char* state;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << "style " << static_cast<int>(c.style) << " " << c.state; }

class AbuttonGdiTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(AbuttonGdiTest, SamePixelsAsTheRasterCanvas) {
  const ButtonCase& c = GetParam();
  EXPECT_EQ(Compare(
                gfx::Size{80, 33},
                [&](gfx::Canvas& canvas) {
                  DetachedHost host;
                  gfx::Font font;
                  font.face = "宋体";
                  font.points = 9;
                  font.charset = gfx::charset::Gb2312;
                  Abutton b("Command1", host, font);
                  b.SetButtonStyle(c.style);
                  b.SetCaption("扫描");
                  const std::string state = c.state;
                  const Point centre{40, 16};
                  if (state == "hover" || state == "pressed") b.PointerMoved(centre);
                  if (state == "pressed") b.PointerPressed(centre, MouseButton::Left);
                  if (state == "disabled") b.SetEnabled(false);
                  if (state == "focus") b.FocusChanged(true);
                  b.Paint(canvas);
                },
                // The flat style rings the focused caption 3 × 2 pixels out.
                c.style == Abutton::Style::FlatHighlight ? gfx::Size{5, 4} : gfx::Size{2, 2}),
            "");
}

std::vector<ButtonCase> ButtonCases() {
  std::vector<ButtonCase> out;
  using Style = Abutton::Style;
  for (Style style : {Style::Bevel, Style::DoubleBevel, Style::FlatUntilHover, Style::FlatHighlight,
                      Style::TintGradient, Style::LinedGradient, Style::Glass, Style::WhiteGradient}) {
    for (const char* state : {"normal", "hover", "pressed", "disabled", "focus"}) out.push_back({style, state});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Looks, AbuttonGdiTest, ::testing::ValuesIn(ButtonCases()));

}  // namespace
}  // namespace controls
