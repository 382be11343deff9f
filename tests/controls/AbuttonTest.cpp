// The skinned button's input state machine, presets, size rules and stored properties.
#include "controls/Abutton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BoxText.h"
#include "gfx/RasterCanvas.h"

namespace controls {
namespace {

using gfx::Point;

// A button of the program's windows (the glass style), with a log of the events it raised.
struct Fixture {
  // Declared before the button that is built on it: members are constructed in this order and
  // destroyed in reverse, so the host outlives the button.
  DetachedHost host;
  Abutton button{"cmdScan", host, gfx::Font{}, gfx::ClassicSystemColors()};
  // Names in the order they were raised, so that tests can check the sequence as well as the
  // number of events.
  std::vector<std::string> events;

  // The handlers capture `this`, so a Fixture must stay where it was built; copying or moving one
  // would leave them logging into the old object.
  Fixture() {
    button.SetButtonStyle(Abutton::Style::Glass);
    button.SetCaption("扫描");
    button.onClick = [this] { events.push_back("Click"); };
    button.onDblClick = [this] { events.push_back("DblClick"); };
    button.onMouseDown = [this](MouseButton, int, Point) { events.push_back("MouseDown"); };
    button.onMouseUp = [this](MouseButton, int, Point) { events.push_back("MouseUp"); };
    button.onKeyDown = [this](int k, int) { events.push_back("KeyDown " + std::to_string(k)); };
    button.onKeyUp = [this](int k, int) { events.push_back("KeyUp " + std::to_string(k)); };
    button.onKeyPress = [this](int k) { events.push_back("KeyPress " + std::to_string(k)); };
    // Starts the count from zero after the setup above, so that tests count only the repaints
    // their own input asks for.
    host.invalidations = 0;
  }
  int Clicks() const { return static_cast<int>(std::count(events.begin(), events.end(), "Click")); }
};

const Point kInside{40, 16};
// Beyond the right edge of the 80-pixel-wide button but level with its middle, so only the x
// coordinate puts it outside.
const Point kOutside{120, 16};

// Entering takes the pointer capture and asks for one repaint. Later moves inside change nothing
// visible, so the count has to stay at 1.
TEST(AbuttonInputTest, EnteringRepaintsOnceMovingWithinDoesNot) {
  Fixture f;
  f.button.PointerMoved(kInside);
  EXPECT_TRUE(f.button.IsHovering());
  EXPECT_TRUE(f.host.captured);
  EXPECT_EQ(f.host.invalidations, 1);
  f.button.PointerMoved(Point{41, 17});
  f.button.PointerMoved(Point{80, 33});  // the right and bottom edges count as inside
  EXPECT_TRUE(f.button.IsHovering());
  EXPECT_EQ(f.host.invalidations, 1);
}

// One repaint for entering and one for leaving make 2. A further move outside finds the button
// already in its normal state and must not ask for a third.
TEST(AbuttonInputTest, LeavingReleasesTheCaptureAndRepaintsOnce) {
  Fixture f;
  f.button.PointerMoved(kInside);
  f.button.PointerMoved(kOutside);
  EXPECT_FALSE(f.button.IsHovering());
  EXPECT_FALSE(f.host.captured);
  EXPECT_EQ(f.host.invalidations, 2);
  f.button.PointerMoved(Point{-1, 5});
  EXPECT_EQ(f.host.invalidations, 2);
}

TEST(AbuttonInputTest, PressAndReleaseInsideClicksExactlyOnce) {
  Fixture f;
  f.button.PointerMoved(kInside);
  f.button.PointerPressed(kInside, MouseButton::Left);
  EXPECT_TRUE(f.button.IsPressed());
  f.button.PointerReleased(kInside, MouseButton::Left);
  EXPECT_FALSE(f.button.IsPressed());
  // The click comes last, after MouseUp, so a click handler runs when the release has already been
  // reported.
  EXPECT_EQ(f.events, (std::vector<std::string>{"MouseDown", "MouseUp", "Click"}));
  // The capture is kept after the release, so that leaving is still noticed.
  EXPECT_TRUE(f.host.captured);
}

// Leaving with the button held drops the press for good. The second half shows that returning does
// not arm it again: a click needs a new press.
TEST(AbuttonInputTest, DraggingOffBeforeReleaseGivesNoClick) {
  Fixture f;
  f.button.PointerMoved(kInside);
  f.button.PointerPressed(kInside, MouseButton::Left);
  f.button.PointerMoved(kOutside, MouseButton::Left);
  EXPECT_FALSE(f.button.IsPressed());  // back to the normal look
  EXPECT_FALSE(f.button.IsHovering());
  f.button.PointerReleased(kOutside, MouseButton::Left);
  EXPECT_EQ(f.Clicks(), 0);
  // Even when the pointer comes back before the release.
  f.button.PointerMoved(kInside);
  f.button.PointerPressed(kInside, MouseButton::Left);
  f.button.PointerMoved(kOutside, MouseButton::Left);
  f.button.PointerMoved(kInside, MouseButton::Left);
  f.button.PointerReleased(kInside, MouseButton::Left);
  EXPECT_EQ(f.Clicks(), 0);
}

// Any mouse button shows the pressed look, but a right press and release must not raise a click.
TEST(AbuttonInputTest, OnlyTheLeftButtonClicks) {
  Fixture f;
  f.button.PointerMoved(kInside);
  f.button.PointerPressed(kInside, MouseButton::Right);
  EXPECT_TRUE(f.button.IsPressed());
  f.button.PointerReleased(kInside, MouseButton::Right);
  EXPECT_EQ(f.Clicks(), 0);
  // A release with no press before it is no click either.
  f.button.PointerReleased(kInside, MouseButton::Left);
  EXPECT_EQ(f.Clicks(), 0);
}

// The double-click message takes the place of the second press, so no second MouseDown is logged,
// yet the button must go down again for the following release to give the second click.
TEST(AbuttonInputTest, DoubleClickIsTwoClicksAndOneDblClick) {
  Fixture f;
  f.button.PointerMoved(kInside);
  f.button.PointerPressed(kInside, MouseButton::Left);
  f.button.PointerReleased(kInside, MouseButton::Left);
  f.button.PointerDoubleClicked(kInside, MouseButton::Left);
  EXPECT_TRUE(f.button.IsPressed());
  f.button.PointerReleased(kInside, MouseButton::Left);
  EXPECT_EQ(f.events, (std::vector<std::string>{"MouseDown", "MouseUp", "Click", "DblClick", "MouseUp", "Click"}));
}

// `clicks` is 1 for a key that works the button and 0 for the rest; the test also reads it as
// whether the key should show the button pressed.
struct KeyCase {
  int key;
  int clicks;
};

class AbuttonKeyTest : public ::testing::TestWithParam<KeyCase> {};

// The click belongs to the release. However often the key repeats while it is held, nothing is
// raised before KeyUp, and then exactly one click.
TEST_P(AbuttonKeyTest, SpaceAndEnterClickOnceOnRelease) {
  Fixture f;
  f.button.FocusChanged(true);
  f.button.KeyDown(GetParam().key);
  f.button.KeyDown(GetParam().key);  // auto-repeat
  EXPECT_EQ(f.button.IsPressed(), GetParam().clicks == 1);
  EXPECT_EQ(f.Clicks(), 0);
  f.button.KeyUp(GetParam().key);
  EXPECT_FALSE(f.button.IsPressed());
  EXPECT_EQ(f.Clicks(), GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(Keys, AbuttonKeyTest,
                         ::testing::Values(KeyCase{key::Space, 1}, KeyCase{key::Enter, 1}, KeyCase{65, 0},
                                           KeyCase{27, 0}));

// Focus is never given here, so the key handling itself does not depend on it. On the release,
// KeyUp is logged before Click, the same order as with the mouse.
TEST(AbuttonInputTest, KeyEventsReachTheHostAfterTheButtonsOwnHandling) {
  Fixture f;
  f.button.KeyDown(key::Enter);
  f.button.KeyPress(13);
  f.button.KeyUp(key::Enter);
  EXPECT_EQ(f.events, (std::vector<std::string>{"KeyDown 13", "KeyPress 13", "KeyUp 13", "Click"}));
}

// The press ends together with the focus, so the release that arrives afterwards has nothing to
// complete.
TEST(AbuttonInputTest, LosingFocusWhileAKeyIsDownCancelsThePress) {
  Fixture f;
  f.button.FocusChanged(true);
  f.button.KeyDown(key::Space);
  f.button.FocusChanged(false);
  EXPECT_FALSE(f.button.IsPressed());
  f.button.KeyUp(key::Space);
  EXPECT_EQ(f.Clicks(), 0);
}

// Disabling while the pointer is over the button must end the hover and give the capture back at
// once, since later input is ignored and could no longer do it.
TEST(AbuttonInputTest, DisabledButtonIgnoresInput) {
  Fixture f;
  f.button.PointerMoved(kInside);
  f.button.SetEnabled(false);
  EXPECT_FALSE(f.button.IsHovering());
  EXPECT_FALSE(f.host.captured);
  f.button.PointerMoved(Point{10, 10});
  f.button.PointerPressed(kInside, MouseButton::Left);
  f.button.PointerReleased(kInside, MouseButton::Left);
  f.button.KeyDown(key::Space);
  f.button.KeyUp(key::Space);
  f.button.Click();
  EXPECT_FALSE(f.button.IsHovering());
  EXPECT_FALSE(f.host.captured);
  // Not even the raw mouse and key events are reported, and Click() called from code is ignored as
  // well.
  EXPECT_TRUE(f.events.empty());
  f.button.SetEnabled(true);
  f.button.Click();
  EXPECT_EQ(f.Clicks(), 1);
}

// The value goes from false to true by Click() and back to false by the mouse, so both ways share
// the same toggle. As a push button, a click leaves it false.
TEST(AbuttonInputTest, LatchingButtonTogglesItsValueOnEachClick) {
  Fixture f;
  f.button.SetButtonType(Abutton::Type::Latching);
  f.button.Click();
  EXPECT_TRUE(f.button.Value());
  // Pressing works without a move before it; the button does not need to be hovering first.
  f.button.PointerPressed(kInside, MouseButton::Left);
  f.button.PointerReleased(kInside, MouseButton::Left);
  EXPECT_FALSE(f.button.Value());
  f.button.SetButtonType(Abutton::Type::Push);
  f.button.Click();
  EXPECT_FALSE(f.button.Value());
}

TEST(AbuttonInputTest, PressOutsideTheShapeDoesNotReachTheButton) {
  Fixture f;
  f.button.SetButtonShape(Abutton::Shape::Ellipse);  // made square at the next repaint
  gfx::RasterCanvas canvas(gfx::Size{80, 80}, gfx::ClassicSystemColors(), testing::Boxes());
  // This paint is what makes the button 80 x 80. Without it the button would still be 33 high, and
  // the press at (40, 40) below would miss it.
  f.button.Paint(canvas);
  // With a centre at (40, 40) and a radius of 40, the point (1, 1) is about 55 away: within the
  // bounding square but outside the ellipse.
  f.button.PointerPressed(Point{1, 1}, MouseButton::Left);
  EXPECT_FALSE(f.button.IsPressed());
  f.button.PointerPressed(Point{40, 40}, MouseButton::Left);
  f.button.PointerReleased(Point{40, 40}, MouseButton::Left);
  EXPECT_EQ(f.Clicks(), 1);
}

// The cursor is checked after a paint each time, as the tests expect a repaint to bring it up to
// date. Pressing the button goes back to the default pointer even though the mouse is still over
// it.
TEST(AbuttonInputTest, HandPointerWhileHoveringOrFocused) {
  Fixture f;
  f.button.SetHandPointer(true);
  gfx::RasterCanvas canvas(gfx::Size{80, 33}, gfx::ClassicSystemColors(), testing::Boxes());
  f.button.Paint(canvas);
  EXPECT_EQ(f.host.cursor, Cursor::Default);
  f.button.PointerMoved(kInside);
  f.button.Paint(canvas);
  EXPECT_EQ(f.host.cursor, Cursor::Hand);
  f.button.PointerPressed(kInside, MouseButton::Left);
  f.button.Paint(canvas);
  EXPECT_EQ(f.host.cursor, Cursor::Default);
}

// ---------------------------------------------------------------- presets

TEST(AbuttonPresetTest, Style7ReplacesTheBackColoursEvenWhenSetBefore) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetBackColor(1);
  b.SetBackColorHover(2);
  b.SetBackColorPressed(3);
  b.SetButtonStyle(Abutton::Style::Glass);
  EXPECT_EQ(b.BackColor(), 14211288u);
  EXPECT_EQ(b.BackColorHover(), 16243621u);
  EXPECT_EQ(b.BackColorPressed(), 15715986u);
}

// Walks one button through several styles, so each step also starts from what the last one left
// behind. The order matters for the transparent face and for the unknown style.
TEST(AbuttonPresetTest, StylesPresetBackColoursAndFaceModes) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  const gfx::Color face = gfx::SystemColor(gfx::sys::ButtonFace);
  b.SetButtonStyle(Abutton::Style::FlatHighlight);
  EXPECT_EQ(b.BackColorPressed(), 10066329u);
  EXPECT_EQ(b.ButtonStyleColors(), Abutton::FaceFill::Solid);
  b.SetButtonStyle(Abutton::Style::LinedGradient);
  EXPECT_EQ(b.BackColor(), 13819613u);
  EXPECT_EQ(b.BackColorHover(), gfx::colors::White);
  EXPECT_EQ(b.ButtonStyleColors(), Abutton::FaceFill::GradientUp);
  // Transparency is the one fill that a style change keeps. The solid and gradient fills are
  // replaced by the preset of the new style.
  b.SetButtonStyleColors(Abutton::FaceFill::Transparent);
  b.SetButtonStyle(Abutton::Style::FlatHighlight);
  EXPECT_EQ(b.ButtonStyleColors(), Abutton::FaceFill::Transparent);  // a transparent face stays transparent
  b.SetButtonStyle(Abutton::Style::TintGradient);
  EXPECT_EQ(b.BackColor(), face);
  EXPECT_EQ(b.BackColorHover(), 11969951u);
  EXPECT_EQ(b.BackColorPressed(), 11504768u);
  b.SetButtonStyle(Abutton::Style::WhiteGradient);
  EXPECT_EQ(b.BackColor(), gfx::SystemColor(gfx::sys::Desktop));
  // A number that is no known style must not disturb the back colour: it still is the one set by
  // the style before.
  b.SetButtonStyle(static_cast<Abutton::Style>(42));
  EXPECT_EQ(b.BackColor(), gfx::SystemColor(gfx::sys::Desktop));
  b.SetButtonStyle(Abutton::Style::Bevel);
  EXPECT_EQ(b.BackColorPressed(), face);
}

// There is a single border colour, because a theme uses the same one for the normal, hover and
// pressed states.
struct ThemeCase {
  int theme;
  gfx::Color back, hover, pressed, border;
};

class AbuttonThemeTest : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(AbuttonThemeTest, ThemeFillsBackAndBorderColours) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonTheme(GetParam().theme);
  EXPECT_EQ(b.BackColor(), GetParam().back);
  EXPECT_EQ(b.BackColorHover(), GetParam().hover);
  EXPECT_EQ(b.BackColorPressed(), GetParam().pressed);
  EXPECT_EQ(b.BorderColor(), GetParam().border);
  EXPECT_EQ(b.BorderColorHover(), GetParam().border);
  EXPECT_EQ(b.BorderColorPressed(), GetParam().border);
}

const gfx::Color kFace = gfx::SystemColor(gfx::sys::ButtonFace);
// In themes 1 to 5 the border equals the back colour, while 6 to 8 bring a border of their own. 0
// and 9 lie just outside that range and must fall back to the system face with border 0.
INSTANTIATE_TEST_SUITE_P(Themes, AbuttonThemeTest,
                         ::testing::Values(ThemeCase{1, 15840154, 16644084, 16443101, 15840154},
                                           ThemeCase{2, 4043938, 14677234, 12117984, 4043938},
                                           ThemeCase{3, 11903133, 16250356, 15525862, 11903133},
                                           ThemeCase{4, 11256514, 15923448, 15134190, 11256514},
                                           ThemeCase{5, 181749, 14875135, 11530238, 181749},
                                           ThemeCase{6, 2504331, 4678655, 4349166, 255},
                                           ThemeCase{7, 5737262, 10485588, 8441155, 65280},
                                           ThemeCase{8, 9125927, 16741960, 13459258, 16711680},
                                           ThemeCase{0, kFace, kFace, kFace, 0}, ThemeCase{9, kFace, kFace, kFace, 0}));

// ---------------------------------------------------------------- size and shape

TEST(AbuttonSizeTest, OnePixelButtonGrowsTo25AtTheNextRepaint) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.Resize(gfx::Size{1, 1});
  EXPECT_EQ(b.GetSize(), (gfx::Size{1, 1}));
  gfx::RasterCanvas canvas(gfx::Size{25, 25}, gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  EXPECT_EQ(b.GetSize(), (gfx::Size{25, 25}));
  // The host has to be told of the new size too, or the window would stay smaller than the button
  // believes it is.
  ASSERT_TRUE(host.size.has_value());
  EXPECT_EQ(*host.size, (gfx::Size{25, 25}));
  // Only the short side grows.
  b.Resize(gfx::Size{100, 10});
  b.Paint(canvas);
  EXPECT_EQ(b.GetSize(), (gfx::Size{100, 25}));
}

// The shorter side grows to match the longer one, so 60 x 30 becomes 60 x 60 in Paint.
TEST(AbuttonSizeTest, ShapesFromTwoOnAreSquare) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonShape(Abutton::Shape::Diamond);
  b.Resize(gfx::Size{60, 30});
  gfx::RasterCanvas canvas(gfx::Size{60, 60}, gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  EXPECT_EQ(b.GetSize(), (gfx::Size{60, 60}));
  b.SetButtonShape(Abutton::Shape::RoundedRectangle);  // the rounded rectangle keeps its proportions
  b.Resize(gfx::Size{60, 30});
  b.Paint(canvas);
  EXPECT_EQ(b.GetSize(), (gfx::Size{60, 30}));
}

// The host records the last region it was sent, and an empty record stands for the plain
// rectangle.
TEST(AbuttonSizeTest, RegionFollowsTheShapeAndIsSentOnlyWhenItChanges) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  gfx::RasterCanvas canvas(gfx::Size{80, 80}, gfx::ClassicSystemColors(), testing::Boxes());
  b.Paint(canvas);
  EXPECT_FALSE(host.region.has_value());  // the plain rectangle
  b.SetButtonShape(Abutton::Shape::TriangleUp);
  b.Paint(canvas);
  ASSERT_TRUE(host.region.has_value());
  EXPECT_TRUE(host.region->Contains(Point{40, 70}));
  EXPECT_FALSE(host.region->Contains(Point{2, 2}));
  EXPECT_FALSE(host.region->Contains(Point{78, 2}));
  // Clears the record, so that a region found after the next paint could only have been sent by
  // that paint.
  host.region.reset();
  b.Paint(canvas);
  EXPECT_FALSE(host.region.has_value());  // unchanged: not sent again
  b.SetButtonShape(Abutton::Shape::Rectangle);
  b.Paint(canvas);
  EXPECT_FALSE(host.region.has_value());
}

// A point the shape must cover and one it must leave out, both for a 60 x 60 button.
struct ShapeCase {
  Abutton::Shape shape;
  Point inside, outside;
};

class AbuttonShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// The region is asked for directly, without a paint. That works because the button already has a
// square size that Paint would not need to change.
TEST_P(AbuttonShapeTest, RegionHoldsItsCentreLineButNotACorner) {
  DetachedHost host;
  Abutton b("b", host, gfx::Font{}, gfx::ClassicSystemColors());
  b.SetButtonShape(GetParam().shape);
  b.Resize(gfx::Size{60, 60});
  const auto region = b.ShapeRegion();
  ASSERT_TRUE(region.has_value());
  EXPECT_TRUE(region->Contains(GetParam().inside));
  EXPECT_FALSE(region->Contains(GetParam().outside));
}

// The plain rectangle is left out, as it has no region to test. The outside points lie where the
// shape is cut away: for the diamond, (5, 5) is 25 + 25 = 50 from the centre counted along the
// axes, and the edge is at about 30.
INSTANTIATE_TEST_SUITE_P(Shapes, AbuttonShapeTest,
                         ::testing::Values(ShapeCase{Abutton::Shape::RoundedRectangle, {30, 0}, {0, 0}},
                                           ShapeCase{Abutton::Shape::Ellipse, {30, 30}, {2, 2}},
                                           ShapeCase{Abutton::Shape::Diamond, {30, 30}, {5, 5}},
                                           ShapeCase{Abutton::Shape::TriangleUp, {30, 55}, {5, 5}},
                                           ShapeCase{Abutton::Shape::TriangleLeft, {50, 30}, {5, 5}},
                                           ShapeCase{Abutton::Shape::TriangleRight, {10, 30}, {55, 5}},
                                           ShapeCase{Abutton::Shape::TriangleDown, {30, 10}, {5, 55}},
                                           ShapeCase{Abutton::Shape::ArrowUp, {30, 50}, {5, 55}},
                                           ShapeCase{Abutton::Shape::ArrowLeft, {10, 30}, {55, 5}},
                                           ShapeCase{Abutton::Shape::ArrowRight, {50, 30}, {5, 5}},
                                           ShapeCase{Abutton::Shape::ArrowDown, {30, 50}, {5, 50}}));

// ---------------------------------------------------------------- stored properties

TEST(AbuttonPropertiesTest, OnlyValuesThatDifferFromTheirDefaultsAreStored) {
  DetachedHost host;
  gfx::Font ambient;
  ambient.face = "宋体";
  ambient.points = 9;
  ambient.charset = gfx::charset::Gb2312;
  Abutton fresh("Command1", host, ambient, gfx::ClassicSystemColors());
  PropertyBag bag;
  fresh.WriteProperties(bag);
  EXPECT_TRUE(bag.Values().empty());  // caption = name, font = the window's font
  EXPECT_EQ(fresh.Caption(), "Command1");
}

// Writes a fully set up button to a bag and reads it into a second one that had none of these
// settings, so every value checked at the end must have come through the bag or be the button's
// default.
TEST(AbuttonPropertiesTest, WindowDefinitionRoundTrip) {
  Fixture f;
  f.button.SetBorderColor(9408398);
  f.button.SetBorderColorPressed(6045981);
  f.button.SetBorderColorHover(11632444);
  f.button.SetHandPointer(true);
  f.button.SetButtonStyleColors(Abutton::FaceFill::GradientUp);
  f.button.SetValue(true);
  f.button.SetEnabled(false);
  PropertyBag bag;
  f.button.WriteProperties(bag);
  // Styles are stored as plain numbers, 7 being Glass, so renumbering the enumeration would change
  // the meaning of stored windows.
  EXPECT_EQ(bag.Read("ButtonStyle", 0), 7);
  EXPECT_EQ(bag.Read("Caption", std::string()), "扫描");
  EXPECT_TRUE(bag.Has("Value"));
  // Names in the bag are case-sensitive, so reading and writing must spell them alike.
  EXPECT_FALSE(bag.Has("value"));

  DetachedHost host;
  Abutton loaded("cmdScan", host, gfx::Font{}, gfx::ClassicSystemColors());
  // The second button has its name as its caption until this call, so the caption checked below
  // shows that the stored text replaces that default.
  loaded.ReadProperties(bag);
  EXPECT_EQ(loaded.ButtonStyle(), Abutton::Style::Glass);
  // Loading stores the colours as they were, not the style's presets.
  EXPECT_EQ(loaded.BackColor(), 14211288u);
  EXPECT_EQ(loaded.BorderColorPressed(), 6045981u);
  // The stored fill must still be there after loading, whatever order the style and the fill are
  // read in.
  EXPECT_EQ(loaded.ButtonStyleColors(), Abutton::FaceFill::GradientUp);
  EXPECT_TRUE(loaded.HandPointer());
  EXPECT_TRUE(loaded.Value());
  EXPECT_FALSE(loaded.Enabled());
  EXPECT_EQ(loaded.Caption(), "扫描");
}

}  // namespace
}  // namespace controls
