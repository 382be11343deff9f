// The skinned button's painting: style 7 on shape 0 pixel for pixel in every state,
// and the looks of the other styles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "BoxText.h"
#include "controls/Abutton.h"
#include "gfx/RasterCanvas.h"

namespace controls {
namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rgb;

// One state of the style-7 button: `enter` drives a fresh, already sized button into it, and the
// rest is what must then be painted. `l` is the colour of row 0 and `s` the one the face reaches
// at mid-height; `border` is the outermost pixel ring, `inner` the ring just within it, and
// `shift` moves the caption right and down by that many pixels.
struct StateCase {
  const char* name;
  std::function<void(Abutton&)> enter;
  Color s, l, border, inner, text;
  int shift;
};

// One channel of a gradient that runs from `from` at line 0 to `to` at line n.
int Channel(int from, int to, int k, int n) {
  // The multiplication is done in double and rounded once, halves going to the even number in the
  // default rounding mode. From 239 to 216 at k = 3, n = 22 the step is -3.14, which gives 236.
  return from + static_cast<int>(std::nearbyint(static_cast<double>(to - from) * k / n));
}
// Each channel is rounded on its own, so a mixed colour can differ by one from a blend worked out
// on the packed value.
Color Between(Color from, Color to, int k, int n) {
  return Rgb(static_cast<std::uint8_t>(Channel(gfx::RedOf(from), gfx::RedOf(to), k, n)),
             static_cast<std::uint8_t>(Channel(gfx::GreenOf(from), gfx::GreenOf(to), k, n)),
             static_cast<std::uint8_t>(Channel(gfx::BlueOf(from), gfx::BlueOf(to), k, n)));
}

// The style-7 face row by row: light at the top to S at H/1.5, overdrawn from H/2
// by S running towards L at H + 25.
Color FaceRow(int y, int h, Color s, Color l) {
  // For h = 33 this is 22, yet the first gradient shows only in rows 0 to 15, because the second
  // takes over at row 16. It therefore stops short of `s`.
  const int firstEnd = static_cast<int>(std::nearbyint(h / 1.5));
  // Half heights round to even: 16.5 gives 16 for h = 33, and 12.5 gives 12 for h = 25. Plain
  // round-half-up would move the seam by one row.
  const int secondStart = static_cast<int>(std::nearbyint(h / 2.0));
  // The second gradient never gets to `l` inside the button. With h = 33 it is spread over 33 + 25
  // - 16 = 42 steps, and the last row, 32, is only 16 steps in: a channel going from 216 to 239
  // ends at 225.
  if (y >= secondStart) return Between(s, l, y - secondStart, h + 25 - secondStart);
  return Between(l, s, y, firstEnd);
}

// The middle of an 80 x 33 button, the size a button has in these tests when it is not resized.
const Point kCentre{40, 16};

// Taken from the button's current size, since the state cases run at several sizes; it must be
// called after Resize.
Point CentreOf(const Abutton& b) { return Point{b.GetSize().width / 2, b.GetSize().height / 2}; }
const Color kShadow = Rgb(128, 128, 128);  // the classic button shadow

// Some rows share their colours on purpose: latched must look exactly like pressed, and focus
// without its rectangle exactly like normal. Each lambda works on its own new button, so no state
// leaks from one row to the next.
const StateCase kStates[] = {
    {"normal", [](Abutton&) {}, 14211288, 15724527, 9408398, gfx::colors::White, 0, 0},
    {"hover", [](Abutton& b) { b.PointerMoved(CentreOf(b)); }, 16243621, 16710903, 11632444, gfx::colors::White,
     16711680, 0},
    {"pressed",
     [](Abutton& b) {
       // The pointer enters before it presses, the order in which a real mouse would deliver these
       // events.
       b.PointerMoved(CentreOf(b));
       b.PointerPressed(CentreOf(b), MouseButton::Left);
     },
     15715986, 16313557, 6045981, 13611123, 255, 1},
    {"latched",
     [](Abutton& b) {
       // No pointer event is sent here: the pressed look, caption shift included, has to come from
       // the value alone.
       b.SetButtonType(Abutton::Type::Latching);
       b.SetValue(true);
     },
     15715986, 16313557, 6045981, 13611123, 255, 1},
    {"disabled",
     [](Abutton& b) {
       // Hovering first proves that disabling takes precedence, as none of the hover colours may
       // remain.
       b.PointerMoved(CentreOf(b));
       b.SetEnabled(false);
     },
     15790320, 16053492, 11907757, gfx::colors::White, kShadow, 0},
    {"focus", [](Abutton& b) { b.FocusChanged(true); }, 14211288, 15724527, 9408398, 16698372, 0, 0},
    {"focus without FocusRect",
     [](Abutton& b) {
       // With the focus rectangle off, focus must leave the inner ring white instead of turning it
       // to 16698372.
       b.SetFocusRect(false);
       b.FocusChanged(true);
     },
     14211288, 15724527, 9408398, gfx::colors::White, 0, 0},
};

// Holds its StateCase by value, so each test parameter carries its own copy of the `enter`
// function.
struct SizedState {
  gfx::Size size;
  StateCase state;
};

// GoogleTest finds this overload through the parameter's namespace and uses it to print the
// parameter, for example "80x33 hover", instead of raw bytes.
void PrintTo(const SizedState& c, std::ostream* os) {
  *os << c.size.width << "x" << c.size.height << " " << c.state.name;
}

class AbuttonStyle7Test : public ::testing::TestWithParam<SizedState> {};

// Rebuilds the whole expected picture from the state's colours and compares it with the canvas.
// The layers are applied in painting order, so a later assignment to `expected` wins: face,
// caption box, inner ring, border.
TEST_P(AbuttonStyle7Test, EveryPixelAsDescribed) {
  const gfx::Size size = GetParam().size;
  const StateCase& st = GetParam().state;
  DetachedHost host;
  Abutton b("Command1", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonStyle(Abutton::Style::Glass);
  b.SetCaption("扫描");
  b.Resize(size);
  // Must follow Resize, because the state functions aim at the centre of the button as it is now.
  st.enter(b);
  gfx::RasterCanvas canvas(size, gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);

  const int w = size.width, h = size.height;
  // The caption has two characters, and the box font paints each as a solid block, so the text is
  // a plain rectangle whose pixels can be predicted.
  const int tw = 2 * testing::BoxText::kCharWidth, th = testing::BoxText::kHeight;
  // The shift is added after rounding. At width 25 a 12-pixel caption starts at 6.5, rounded to 6,
  // and at 7 when pressed; rounding the shifted value 7.5 would give 8.
  const int tx = static_cast<int>(std::nearbyint((w - tw) / 2.0)) + st.shift;
  const int ty = static_cast<int>(std::nearbyint((h - th) / 2.0)) + st.shift;
  int wrong = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Color expected = FaceRow(y, h, st.s, st.l);
      if (x >= tx && x < tx + tw && y >= ty && y < ty + th) expected = st.text;
      if (x == 1 || y == 1 || x == w - 2 || y == h - 2) expected = st.inner;
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) expected = st.border;
      const Color got = *canvas.GetPixel(Point{x, y});
      // Only the first ten wrong pixels are printed, but all are counted, so a broken gradient
      // does not flood the log and the final check still shows the extent.
      if (got != expected && ++wrong <= 10) {
        ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << std::hex << got << ", expected " << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Crosses the three sizes with the seven states into 21 cases. The odd sizes bring out the
// rounding of half pixels, and 25 x 25 is the smallest size a repaint leaves alone.
std::vector<SizedState> AllSizedStates() {
  std::vector<SizedState> out;
  for (gfx::Size size : {gfx::Size{80, 33}, gfx::Size{121, 50}, gfx::Size{25, 25}}) {
    for (const StateCase& s : kStates) out.push_back(SizedState{size, s});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(States, AbuttonStyle7Test, ::testing::ValuesIn(AllSizedStates()));

// The two colours are set after the style, so they would stand if choosing the style were all that
// fixed them. Once painted, the button must report the style's own border colours again.
TEST(AbuttonPaintTest, Style7ForcesItsBorderColours) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonStyle(Abutton::Style::Glass);
  b.SetBorderColor(1);
  b.SetBorderColorHover(2);
  gfx::RasterCanvas canvas(b.GetSize(), gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  EXPECT_EQ(b.BorderColor(), 9408398u);
  EXPECT_EQ(b.BorderColorHover(), 11632444u);
  EXPECT_EQ(b.BorderColorPressed(), 6045981u);
}

// The two pixels lie in the upper and lower part of the face. A gradient would give them channel
// values of 236 and 224, so finding 216 in both shows that none was drawn.
TEST(AbuttonPaintTest, Style7TransparentFaceKeepsTheClearedBackColour) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonStyle(Abutton::Style::Glass);
  b.SetButtonStyleColors(Abutton::FaceFill::Transparent);
  gfx::RasterCanvas canvas(b.GetSize(), gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  EXPECT_EQ(canvas.GetPixel(Point{5, 3}), Color{14211288});
  EXPECT_EQ(canvas.GetPixel(Point{5, 30}), Color{14211288});
}

// FaceRow is reused here with a column in place of the row, since on a triangle the same two-part
// gradient runs from left to right.
TEST(AbuttonPaintTest, Style7GradientRunsAcrossTheWidthForPointedShapes) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonStyle(Abutton::Style::Glass);
  b.SetCaption("");
  b.SetButtonShape(Abutton::Shape::TriangleUp);
  b.Resize(gfx::Size{60, 60});
  gfx::RasterCanvas canvas(gfx::Size{60, 60}, gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  EXPECT_EQ(canvas.GetPixel(Point{30, 40}), canvas.GetPixel(Point{30, 50}));
  // Column 30 of 60 is where the second gradient starts, so the expected colour is exactly
  // 14211288.
  EXPECT_EQ(canvas.GetPixel(Point{30, 40}), FaceRow(30, 60, 14211288, 15724527));
  // Columns 20 and 40 lie on different halves of the gradient, with channel values of 227 and 220.
  EXPECT_NE(canvas.GetPixel(Point{20, 50}), canvas.GetPixel(Point{40, 50}));
  // The outline follows the triangle in the border colour.
  EXPECT_EQ(canvas.GetPixel(Point{0, 59}), Color{9408398});
}

// The expected corners follow from a 12 x 10 text box and a 5-pixel margin in an 80 x 33 button:
// Right starts at 80 - 12 - 5 = 63, Bottom at 33 - 10 - 5 = 18, and Centre at 34 and 11.5 rounded
// to 12.
TEST(AbuttonPaintTest, CaptionAlignments) {
  using Placement = Abutton::Placement;
  struct Case {
    Placement alignment;
    Point topLeft;
  } cases[] = {{Placement::Top, {34, 5}},
               {Placement::Left, {5, 12}},
               {Placement::Centre, {34, 12}},
               {Placement::Right, {63, 12}},
               {Placement::Bottom, {34, 18}}};
  for (const Case& c : cases) {
    DetachedHost host;
    Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
    b.SetButtonStyle(Abutton::Style::Glass);
    b.SetCaption("ab");
    b.SetCaptionAlignment(c.alignment);
    gfx::RasterCanvas canvas(b.GetSize(), gfx::ClassicSystemColors(), testing::Boxes());
    b.Paint(canvas);
    EXPECT_EQ(canvas.GetPixel(c.topLeft), gfx::colors::Black) << static_cast<int>(c.alignment);
    // The neighbours to the left and above must not be black; together with the black pixel this
    // pins the corner of the text exactly.
    EXPECT_NE(canvas.GetPixel(Point{c.topLeft.x - 1, c.topLeft.y}), gfx::colors::Black)
        << static_cast<int>(c.alignment);
    EXPECT_NE(canvas.GetPixel(Point{c.topLeft.x, c.topLeft.y - 1}), gfx::colors::Black)
        << static_cast<int>(c.alignment);
  }
}

TEST(AbuttonPaintTest, CaptionEffectShadowSitsDownRight) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonStyle(Abutton::Style::Glass);
  b.SetCaption("ab");
  b.SetCaptionEffect(Abutton::TextEffect::Shadow);
  b.SetEffectColor(gfx::colors::Red);
  gfx::RasterCanvas canvas(b.GetSize(), gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  EXPECT_EQ(canvas.GetPixel(Point{34, 12}), gfx::colors::Black);
  // The caption covers columns 34 to 45 and rows 12 to 21, so (46, 22) lies just beyond its
  // bottom-right corner and can only be coloured by the shadow.
  EXPECT_EQ(canvas.GetPixel(Point{46, 22}), gfx::colors::Red);
}

// No style is set, so this covers the look a new button starts with. The checks go from the
// outside in: border, bevel, face, then the focus dots.
TEST(AbuttonPaintTest, ClassicStyleHasADarkBorderAndADottedFocusRectangle) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetCaption("");
  b.FocusChanged(true);
  gfx::RasterCanvas canvas(b.GetSize(), gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  EXPECT_EQ(canvas.GetPixel(Point{0, 0}), Rgb(64, 64, 64));
  EXPECT_EQ(canvas.GetPixel(Point{1, 1}), gfx::colors::White);    // raised: highlight top-left
  EXPECT_EQ(canvas.GetPixel(Point{78, 31}), Rgb(128, 128, 128));  // shadow bottom-right
  EXPECT_EQ(canvas.GetPixel(Point{10, 10}), Rgb(212, 208, 200));  // solid face
  EXPECT_EQ(canvas.GetPixel(Point{4, 4}), gfx::colors::Black);    // dots on a two-pixel grid
  EXPECT_EQ(canvas.GetPixel(Point{5, 4}), Color{13750737});
  EXPECT_EQ(canvas.GetPixel(Point{6, 4}), gfx::colors::Black);
}

// Rows 10 and 25 lie on either side of the middle; equal colours there mean that no gradient was
// painted.
TEST(AbuttonPaintTest, Style6DisabledIsFlatWithItsOwnBorder) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonStyle(Abutton::Style::LinedGradient);
  b.SetCaption("");
  b.SetEnabled(false);
  gfx::RasterCanvas canvas(b.GetSize(), gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  EXPECT_EQ(canvas.GetPixel(Point{0, 10}), Color{9284523});
  EXPECT_EQ(canvas.GetPixel(Point{10, 10}), Color{14411751});
  EXPECT_EQ(canvas.GetPixel(Point{10, 25}), Color{14411751});
}

TEST(AbuttonPaintTest, Style5HoverHasABlackBorderAndATintedGradient) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonStyle(Abutton::Style::TintGradient);
  b.SetCaption("");
  b.PointerMoved(kCentre);
  gfx::RasterCanvas canvas(b.GetSize(), gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  EXPECT_EQ(canvas.GetPixel(Point{0, 10}), gfx::colors::Black);
  // Row 31 is the last one above the border. At 31 of 32 steps every channel already rounds to its
  // end value, so the expected colour comes out as 11311249 itself.
  EXPECT_EQ(canvas.GetPixel(Point{10, 31}), Between(11969951, 11311249, 31, 32));
}

// Counts the black pixels over the whole button and demands that each lies in the rightmost 21
// columns. The lower bound on the count keeps the test from passing when no mark is drawn at all.
TEST(AbuttonPaintTest, DropDownMarkIsBlack) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonStyle(Abutton::Style::Glass);
  b.SetCaption("");
  b.SetDropDown(Abutton::DropDownMark::Right);
  gfx::RasterCanvas canvas(b.GetSize(), gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  int black = 0;
  for (int y = 0; y < 33; ++y) {
    for (int x = 0; x < 80; ++x) {
      if (canvas.GetPixel(Point{x, y}) == gfx::colors::Black) {
        ++black;
        EXPECT_GE(x, 80 - 21);
      }
    }
  }
  EXPECT_GT(black, 20);
}

TEST(AbuttonPaintTest, PictureGreysWhenDisabled) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonStyle(Abutton::Style::Glass);
  b.SetCaption("");
  gfx::Image picture(4, 4, Rgb(10, 20, 200));
  b.SetPicture(picture);
  gfx::RasterCanvas canvas(b.GetSize(), gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  EXPECT_EQ(canvas.GetPixel(Point{38, 14}), Rgb(10, 20, 200));  // centred: (38, 14) after rounding 14.5 to even
  // The second paint goes onto the same canvas, so it must cover the coloured picture. An average
  // of the channels would give about 77; the expected 200 is the blue value copied into all three.
  b.SetEnabled(false);
  b.Paint(canvas);
  EXPECT_EQ(canvas.GetPixel(Point{38, 14}), Rgb(200, 200, 200));  // grey of the blue channel
}

}  // namespace
}  // namespace controls
