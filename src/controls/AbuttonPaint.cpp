// Painting the skinned button: face, style, picture, caption, outline, focus and
// drop-down mark, in that order.
#include <algorithm>
#include <array>
#include <cmath>

#include "controls/Abutton.h"
#include "controls/ColorMath.h"

namespace controls {
namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;

// The glass style.
constexpr Color kBorderGlass = 9408398;           // RGB 142, 143, 143
// Colours hold red in the lowest byte, then green, then blue: 60 + 127 * 256 + 177 * 65536 =
// 11632444.
constexpr Color kBorderHoverGlass = 11632444;     // RGB 60, 127, 177
constexpr Color kBorderPressedGlass = 6045981;    // RGB 29, 65, 92
constexpr Color kBorderDisabledGlass = 11907757;  // RGB 173, 178, 181
// The light colours start the glass gradient at its leading edge, one for each look; PaintGlass
// pairs them with the state colour.
constexpr Color kLightPressedGlass = 16313557;    // RGB 213, 236, 248
constexpr Color kLightHoverGlass = 16710903;      // RGB 247, 252, 254
constexpr Color kLightNormalGlass = 15724527;     // RGB 239, 239, 239
constexpr Color kFaceDisabledGlass = 15790320;    // RGB 240, 240, 240
constexpr Color kLightDisabledGlass = 16053492;   // RGB 244, 244, 244
// Colours of the line just inside the glass border, drawn by PaintOutline.
constexpr Color kInnerPressedGlass = 13611123;    // RGB 115, 176, 207
constexpr Color kInnerFocusGlass = 16698372;      // RGB 4, 204, 254
// Other styles.
constexpr Color kFocusLine = 13750737;
// The rounded ring that FlatHighlight draws around a focused caption.
constexpr Color kFocusRoundFlat = 13408665;
// The lower ends of the TintGradient face; the upper ends are the button's own pressed and hover
// colours.
constexpr Color kTintPressed = 10846065;
constexpr Color kTintHover = 11311249;
constexpr Color kFacePressedLined = 14739174;
constexpr Color kFaceDisabledLined = 14411751;
constexpr Color kBorderDisabledLined = 9284523;
// Used by position in PaintOutline: bottom line, the line above it, second line from the top, top
// line, and last the two sides. Reordering the entries moves the colours.
constexpr std::array<Color, 5> kHoverLinesLined = {1088220, 3257072, 9492215, 13562879, 9231359};
constexpr std::array<Color, 5> kFocusLinesLined = {14257497, 14854529, 15782325, 16242621, 16771022};
constexpr Color kFaceDisabledWhite = 10794679;

Color Sys(int index) { return gfx::SystemColor(index); }

// Goes from a at t = 0 to b at t = 1. The arithmetic is in int, so a falling channel works:
// Mix(200, 100, 0.25) is 175. The clamp keeps the narrowing to a byte from wrapping round.
std::uint8_t Mix(int a, int b, double t) {
  return static_cast<std::uint8_t>(std::clamp(RoundToInt(a + (b - a) * t), 0, 255));
}

// Blends channel by channel, so both colours must be real RGB values; resolve system colours
// first, as PaintCaption does.
Color MixColor(Color a, Color b, double t) {
  return gfx::Rgb(Mix(gfx::RedOf(a), gfx::RedOf(b), t), Mix(gfx::GreenOf(a), gfx::GreenOf(b), t),
                  Mix(gfx::BlueOf(a), gfx::BlueOf(b), t));
}

// The bevel inside a one-pixel border: top and left in `topLeft`, bottom and right in `bottomRight`.
void Bevel(gfx::Canvas& canvas, int w, int h, int inset, Color topLeft, Color bottomRight) {
  // For 80 × 33 pixels and inset 1, the lines lie at y = 1 and 31 and at x = 1 and 78. The bottom
  // and right lines come last, so they win the corners they share with the others. Swapping the
  // two colours makes the bevel look sunken.
  canvas.DrawLine(Point{inset, inset}, Point{w - inset, inset}, topLeft);
  canvas.DrawLine(Point{inset, inset}, Point{inset, h - inset}, topLeft);
  canvas.DrawLine(Point{inset, h - inset - 1}, Point{w - inset, h - inset - 1}, bottomRight);
  canvas.DrawLine(Point{w - inset - 1, inset}, Point{w - inset - 1, h - inset}, bottomRight);
}

}  // namespace

// Picks the direction of the glass gradient: shapes pointing up or down are shaded from left to
// right, the others from top to bottom.
bool Abutton::AcrossWidth() const {
  return shape_ == Shape::TriangleUp || shape_ == Shape::TriangleDown || shape_ == Shape::ArrowUp ||
         shape_ == Shape::ArrowDown;
}

std::optional<gfx::Region> Abutton::ShapeRegion() const {
  const int w = size_.width;
  const int h = size_.height;
  // The polygons use the width for both axes. That holds because EnforceSize makes the button
  // square from Ellipse on, so it must run before the region is used for painting.
  const double s = w;
  auto p = [](double x, double y) { return Point{RoundToInt(x), RoundToInt(y)}; };
  switch (shape_) {
    case Shape::RoundedRectangle: return gfx::Region::FromRoundRect(Rect{0, 0, w, h}, 15, 15);
    case Shape::Ellipse: return gfx::Region::FromEllipse(Rect{0, 0, w, h});
    case Shape::Diamond: return gfx::Region::FromPolygon({p(s, s / 2), p(s / 2, 0), p(0, s / 2), p(s / 2, s)});
    case Shape::TriangleUp: return gfx::Region::FromPolygon({p(0, s), p(s / 2, 0), p(s, s)});
    case Shape::TriangleLeft: return gfx::Region::FromPolygon({p(0, s / 2), p(s, 0), p(s, s)});
    case Shape::TriangleRight: return gfx::Region::FromPolygon({p(s, s / 2), p(0, 0), p(0, s)});
    case Shape::TriangleDown: return gfx::Region::FromPolygon({p(0, 1), p(s / 2, s), p(s, 1)});
    case Shape::ArrowUp:
      // Arrows are built on thirds of the side. At 90 pixels the tip is at (45, 0), the head ends
      // at y = 60, and the shaft runs from x = 30 to 60 down to y = 90. The other arrows turn the
      // same figure.
      return gfx::Region::FromPolygon({p(s / 2, 0), p(0, s / 1.5), p(s / 3, s / 1.5), p(s / 3, s), p(s / 1.5, s),
                                       p(s / 1.5, s / 1.5), p(s, s / 1.5)});
    case Shape::ArrowLeft:
      return gfx::Region::FromPolygon({p(0, s / 2), p(s / 1.5, 0), p(s / 1.5, s / 3), p(s, s / 3), p(s, s / 1.5),
                                       p(s / 1.5, s / 1.5), p(s / 1.5, s)});
    case Shape::ArrowRight:
      return gfx::Region::FromPolygon(
          {p(s, s / 2), p(s / 3, 0), p(s / 3, s / 3), p(0, s / 3), p(0, s / 1.5), p(s / 3, s / 1.5), p(s / 3, s)});
    case Shape::ArrowDown:
      return gfx::Region::FromPolygon(
          {p(s / 2, s), p(0, s / 3), p(s / 3, s / 3), p(s / 3, 0), p(s / 1.5, 0), p(s / 1.5, s / 3), p(s, s / 3)});
    // The rectangle, and a stored number without a name, have no region; Hits then accepts the
    // whole box.
    default: return std::nullopt;
  }
}

void Abutton::EnforceSize() {
  // The minimum comes before the square. An ellipse of 10 × 40 becomes 25 × 40 and then 25 × 25,
  // while a rectangle of 80 × 20 becomes 80 × 25.
  gfx::Size s{std::max(size_.width, kMinimumSide), std::max(size_.height, kMinimumSide)};
  // Relies on the numeric order of Shape: a new shape that need not be square has to be numbered
  // below Ellipse.
  if (shape_ >= Shape::Ellipse) s.height = s.width;
  if (s != size_) {
    // Stored before the host is asked, so this paint already uses the new size, and the next one
    // asks for nothing if the size is unchanged.
    size_ = s;
    host_->RequestSize(s);
  }
}

void Abutton::UpdateRegion() {
  std::optional<gfx::Region> region = ShapeRegion();
  // Two absent regions count as equal, so a plain rectangle never bothers the host at its first
  // paint. The values are compared only when both exist.
  const bool same = region.has_value() == lastRegion_.has_value() && (!region || *region == *lastRegion_);
  if (same) return;
  // Copied before the move on the next line, which would leave nothing to remember.
  lastRegion_ = region;
  host_->SetRegion(std::move(region));
}

void Abutton::Paint(gfx::Canvas& canvas) {
  // The size has to be settled first: the region, and the width and height read below, depend on
  // it.
  EnforceSize();
  UpdateRegion();
  const int w = size_.width;
  const int h = size_.height;
  // The hand shows while hovering without a press, and also whenever the button has the focus,
  // wherever the pointer is.
  host_->SetCursor(handPointer_ && ((hovering_ && !pressed_) || hasFocus_) ? Cursor::Hand : Cursor::Default);

  const Look look = CurrentLook();
  // A base coat for the whole box. With a transparent face fill this is the colour that stays
  // visible.
  canvas.FillRect(Rect{0, 0, w, h}, backColor_);
  PaintFaceFill(canvas, look);
  // A first choice that PaintStyle may replace through its reference parameter. It is drawn in
  // PaintOutline, after the fills, so that they do not cover it.
  Color border = look == Look::Pressed ? borderColorPressed_ : look == Look::Hover ? borderColorHover_ : borderColor_;
  PaintStyle(canvas, look, border);
  PaintPicture(canvas, look);
  // The caption's box is kept because one style draws its focus ring around the text.
  const Rect captionBox = PaintCaption(canvas, look);
  PaintOutline(canvas, look, border);
  // The focus mark and the drop-down mark come last, on top of picture and caption.
  if (focusRect_ && hasFocus_ && look != Look::Disabled) PaintFocus(canvas, captionBox);
  if (dropDown_ == DropDownMark::Left || dropDown_ == DropDownMark::Right) PaintDropDown(canvas);
}

void Abutton::PaintFaceFill(gfx::Canvas& canvas, Look look) {
  const int w = size_.width;
  const int h = size_.height;
  const Color state = look == Look::Pressed ? backColorPressed_ : look == Look::Hover ? backColorHover_ : backColor_;
  // An idle gradient therefore ends in the pressed colour; hovering changes that end to the hover
  // colour while the backColor_ end stays.
  const Color second = look == Look::Hover ? backColorHover_ : backColorPressed_;
  using gfx::GradientAxis;
  switch (styleColors_) {
    case FaceFill::Solid: canvas.FillRect(Rect{0, 0, w, h}, state); break;
    case FaceFill::GradientDown:
      canvas.FillGradient(Rect{0, 0, w, h}, backColor_, second, GradientAxis::TopToBottom);
      break;
    case FaceFill::GradientUp:
      canvas.FillGradient(Rect{0, 0, w, h}, second, backColor_, GradientAxis::TopToBottom);
      break;
    case FaceFill::GradientRight:
      canvas.FillGradient(Rect{0, 0, w, h}, backColor_, second, GradientAxis::LeftToRight);
      break;
    case FaceFill::GradientLeft:
      canvas.FillGradient(Rect{0, 0, w, h}, second, backColor_, GradientAxis::LeftToRight);
      break;
    case FaceFill::GradientToMiddleRow:
      // Two mirrored halves that meet in the second colour. At a height of 33 they are 16 and 17
      // rows, the odd row going to the lower half.
      canvas.FillGradient(Rect{0, 0, w, h / 2}, backColor_, second, GradientAxis::TopToBottom);
      canvas.FillGradient(Rect{0, h / 2, w, h}, second, backColor_, GradientAxis::TopToBottom);
      break;
    case FaceFill::GradientToMiddleColumn:
      canvas.FillGradient(Rect{0, 0, w / 2, h}, backColor_, second, GradientAxis::LeftToRight);
      canvas.FillGradient(Rect{w / 2, 0, w, h}, second, backColor_, GradientAxis::LeftToRight);
      break;
    case FaceFill::Transparent: break;
  }
}

// Sets the border for this paint and, for the styles that need it, paints their own face over what
// PaintFaceFill left. The named styles also write the three border members, so after a paint the
// BorderColor getters and WriteProperties give the style's colours.
void Abutton::PaintStyle(gfx::Canvas& canvas, Look look, Color& border) {
  const int w = size_.width;
  const int h = size_.height;
  // A transparent face keeps the style's border but skips its fills.
  const bool face = styleColors_ != FaceFill::Transparent;
  using gfx::GradientAxis;
  switch (style_) {
    case Style::Bevel:
    case Style::DoubleBevel:
      borderColor_ = borderColorHover_ = borderColorPressed_ = Sys(gfx::sys::DarkShadow3D);
      border = borderColor_;
      break;
    case Style::FlatUntilHover:
      // An idle border in the back colour is what makes the button look borderless on a plain
      // face.
      borderColor_ = backColor_;
      borderColorHover_ = borderColorPressed_ = Sys(gfx::sys::ButtonShadow);
      border = look == Look::Pressed || look == Look::Hover ? borderColorHover_ : borderColor_;
      break;
    case Style::FlatHighlight:
      borderColor_ = borderColorHover_ = borderColorPressed_ = Sys(gfx::sys::ButtonShadow);
      border = borderColor_;
      break;
    case Style::TintGradient:
      borderColor_ = Sys(gfx::sys::ButtonFace);
      borderColorHover_ = borderColorPressed_ = gfx::colors::Black;
      border = look == Look::Pressed || look == Look::Hover ? gfx::colors::Black : borderColor_;
      // Replaces the face fill drawn before, whichever gradient was chosen. The idle and the
      // disabled look get the plain back colour.
      if (face && look == Look::Pressed) {
        canvas.FillGradient(Rect{0, 0, w, h}, backColorPressed_, kTintPressed, GradientAxis::TopToBottom);
      } else if (face && look == Look::Hover) {
        canvas.FillGradient(Rect{0, 0, w, h}, backColorHover_, kTintHover, GradientAxis::TopToBottom);
      } else if (face) {
        canvas.FillRect(Rect{0, 0, w, h}, backColor_);
      }
      break;
    case Style::LinedGradient:
      borderColor_ = borderColorHover_ = borderColorPressed_ = gfx::colors::Black;
      border = gfx::colors::Black;
      // Disabled changes the border as well as the face, so it overrides the black set just above.
      if (look == Look::Disabled) {
        if (face) canvas.FillRect(Rect{0, 0, w, h}, kFaceDisabledLined);
        border = kBorderDisabledLined;
      } else if (face) {
        // The lower end is the back colour; the upper end is backColorPressed_, also when idle or
        // hovering, and a fixed colour while pressed.
        canvas.FillGradient(Rect{0, 0, w, h}, look == Look::Pressed ? kFacePressedLined : backColorPressed_, backColor_,
                            GradientAxis::TopToBottom);
      }
      break;
    case Style::Glass: PaintGlass(canvas, look, border); break;
    case Style::WhiteGradient:
      // The border follows the back colours, so changing a back colour changes the border at the
      // next paint.
      borderColor_ = backColor_;
      borderColorHover_ = backColorHover_;
      borderColorPressed_ = backColorPressed_;
      border = look == Look::Pressed ? borderColorPressed_ : look == Look::Hover ? borderColorHover_ : borderColor_;
      if (face) {
        // The disabled look takes a fixed colour here but keeps the normal border.
        const Color top = look == Look::Disabled  ? kFaceDisabledWhite
                          : look == Look::Pressed ? backColorPressed_
                          : look == Look::Hover   ? backColorHover_
                                                  : backColor_;
        canvas.FillGradient(Rect{0, 0, w, h}, top, gfx::colors::White, GradientAxis::TopToBottom);
      }
      break;
    // A style number without a name keeps the border chosen in Paint and the face from
    // PaintFaceFill.
    default: break;
  }
}

// Sets border in each of the four looks, then shades the face between a light colour and the state
// colour.
void Abutton::PaintGlass(gfx::Canvas& canvas, Look look, Color& border) {
  borderColor_ = kBorderGlass;
  borderColorHover_ = kBorderHoverGlass;
  borderColorPressed_ = kBorderPressedGlass;
  Color s = backColor_;
  Color l = kLightNormalGlass;
  switch (look) {
    case Look::Pressed: s = backColorPressed_, l = kLightPressedGlass, border = kBorderPressedGlass; break;
    case Look::Hover: s = backColorHover_, l = kLightHoverGlass, border = kBorderHoverGlass; break;
    case Look::Normal: border = kBorderGlass; break;
    case Look::Disabled: s = kFaceDisabledGlass, l = kLightDisabledGlass, border = kBorderDisabledGlass; break;
  }
  // Returns after the border is chosen, because PaintOutline needs it even without a face.
  if (styleColors_ == FaceFill::Transparent) return;
  const int w = size_.width;
  const int h = size_.height;
  // Light at the leading edge, the state colour just past the middle, and
  // lighter again towards the far edge without reaching the light colour.
  if (AcrossWidth()) {
    canvas.FillGradient(Rect{0, 0, RoundToInt(w / 1.5) + 1, h}, l, s, gfx::GradientAxis::LeftToRight);
    canvas.FillGradient(Rect{RoundToInt(w / 2.0), 0, w + 26, h}, s, l, gfx::GradientAxis::LeftToRight);
  } else {
    // The second gradient covers the end of the first. At a height of 36 the first spans 0 to 25
    // and shows up to row 18; the second spans 18 to 62, so the button ends 18 rows into its 44,
    // well short of the light colour.
    canvas.FillGradient(Rect{0, 0, w, RoundToInt(h / 1.5) + 1}, l, s, gfx::GradientAxis::TopToBottom);
    canvas.FillGradient(Rect{0, RoundToInt(h / 2.0), w, h + 26}, s, l, gfx::GradientAxis::TopToBottom);
  }
}

void Abutton::PaintPicture(gfx::Canvas& canvas, Look look) {
  if (!picture_ || picture_->IsEmpty()) return;
  const int w = size_.width;
  const int h = size_.height;
  const int pw = picture_->Width();
  const int ph = picture_->Height();
  // Centred both ways first; the alignment then replaces one coordinate. A picture larger than the
  // button gets a negative start and loses both sides equally.
  Point at{RoundToInt((w - pw) / 2.0), RoundToInt((h - ph) / 2.0)};
  switch (pictureAlignment_) {
    case Placement::Top: at.y = 5; break;
    case Placement::Left: at.x = 5; break;
    case Placement::Right: at.x = w - 5 - pw; break;
    case Placement::Bottom: at.y = h - 5 - ph; break;
    default: break;
  }
  // The same shift of one pixel as the caption's, so the two move together when pressed.
  if (look == Look::Pressed) at = Point{at.x + 1, at.y + 1};
  // With PictureGray set, hovering or pressing brings the colours back.
  const bool grayIdle = pictureGray_ && look == Look::Normal;
  if (!grayIdle && look != Look::Disabled) {
    canvas.DrawImage(at, *picture_);
    return;
  }
  // Every pixel that differs from the back colour turns grey: of its red channel
  // when idle, of its blue channel when disabled.
  const Color back = canvas.Resolve(backColor_);
  // Works on a copy, so the stored picture keeps its colours for the other looks.
  gfx::Image gray = *picture_;
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      const Color c = gray.At(x, y);
      if (c == back) continue;
      // One channel fills all three: a pixel of RGB 200, 40, 10 becomes grey 200 when idle and
      // grey 10 when disabled.
      const auto v = static_cast<std::uint8_t>(look == Look::Disabled ? gfx::BlueOf(c) : gfx::RedOf(c));
      gray.Set(x, y, gfx::Rgb(v, v, v));
    }
  }
  canvas.DrawImage(at, gray);
}

// Draws the text and returns the box it occupies, which PaintFocus uses. The placement works as
// for the picture and takes no account of the drop-down mark.
Rect Abutton::PaintCaption(gfx::Canvas& canvas, Look look) {
  const int w = size_.width;
  const int h = size_.height;
  // The empty box tells PaintFocus that there is no text to draw a ring around.
  if (caption_.empty()) return Rect{};
  const gfx::Size extent = canvas.MeasureText(caption_, font_);
  Point at{RoundToInt((w - extent.width) / 2.0), RoundToInt((h - extent.height) / 2.0)};
  switch (captionAlignment_) {
    case Placement::Top: at.y = 5; break;
    case Placement::Left: at.x = 5; break;
    case Placement::Right: at.x = w - 5 - extent.width; break;
    case Placement::Bottom: at.y = h - 5 - extent.height; break;
    default: break;
  }
  if (look == Look::Pressed) at = Point{at.x + 1, at.y + 1};
  // Taken after the pressed shift, so a focus ring moves with the text.
  const Rect box{at.x, at.y, at.x + extent.width, at.y + extent.height};

  // Disabled text leaves out CaptionEffect and CaptionStyle altogether.
  if (look == Look::Disabled) {
    // The glass style shows disabled text flat; the others engrave it with a highlight copy.
    if (style_ != Style::Glass)
      canvas.DrawString(Point{at.x + 1, at.y + 1}, caption_, font_, Sys(gfx::sys::ButtonHighlight));
    // Drawn over the highlight copy, which then shows one pixel to the lower right.
    canvas.DrawString(at, caption_, font_, Sys(gfx::sys::ButtonShadow));
    return box;
  }
  const Color state = look == Look::Pressed ? foreColorPressed_ : look == Look::Hover ? foreColorHover_ : foreColor_;
  // The effect goes first, so that the caption drawn afterwards covers the middle of it.
  switch (captionEffect_) {
    case TextEffect::Raised: canvas.DrawString(Point{at.x - 1, at.y - 1}, caption_, font_, effectColor_); break;
    case TextEffect::Shadow: canvas.DrawString(Point{at.x + 1, at.y + 1}, caption_, font_, effectColor_); break;
    case TextEffect::Outline:
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // Eight copies around the caption; the centre is left out because the caption itself
          // goes there.
          if (dx != 0 || dy != 0) canvas.DrawString(Point{at.x + dx, at.y + dy}, caption_, font_, effectColor_);
        }
      }
      break;
    default: break;
  }
  if ((captionStyle_ == TextFill::GradientAcross || captionStyle_ == TextFill::GradientDown) && !box.IsEmpty()) {
    // The caption's own pixels take a gradient from ForeColor to the state colour,
    // one column (or row) at a time.
    const Color from = canvas.Resolve(foreColor_);
    // Resolved because MixColor works on the separate channels. In the normal look both ends are
    // foreColor_, so the text has a single colour.
    const Color to = canvas.Resolve(state);
    const bool across = captionStyle_ == TextFill::GradientAcross;
    const int n = across ? box.Width() : box.Height();
    for (int i = 0; i < n; ++i) {
      const Rect strip = across ? Rect{box.left + i, box.top, box.left + i + 1, box.bottom}
                                : Rect{box.left, box.top + i, box.right, box.top + i + 1};
      // The whole string is drawn again for each strip, and the clip lets through one column or
      // row of it. The background between the letters stays untouched.
      canvas.SetClip(gfx::Region::FromRect(strip));
      // Five strips give t = 0, 0.25, 0.5, 0.75 and 1. A single strip would divide by zero, so it
      // takes the first colour.
      canvas.DrawString(at, caption_, font_, MixColor(from, to, n > 1 ? static_cast<double>(i) / (n - 1) : 0));
    }
    // The clip must be lifted here, or the outline and the marks drawn next would be confined to
    // the last strip.
    canvas.SetClip(std::nullopt);
  } else {
    canvas.DrawString(at, caption_, font_, state);
  }
  return box;
}

void Abutton::PaintOutline(gfx::Canvas& canvas, Look look, Color border) {
  const int w = size_.width;
  const int h = size_.height;
  // Shaped buttons get their frame along the region and none of the inner lines below, which are
  // laid out for a rectangle.
  if (shape_ != Shape::Rectangle) {
    if (const std::optional<gfx::Region> region = ShapeRegion()) canvas.FrameRegion(*region, border);
    return;
  }
  canvas.FrameRect(Rect{0, 0, w, h}, border);
  const Rect inner{1, 1, w - 1, h - 1};
  const Color highlight = Sys(gfx::sys::ButtonHighlight);
  const Color shadow = Sys(gfx::sys::ButtonShadow);
  switch (style_) {
    case Style::Bevel:
    case Style::DoubleBevel:
      // Pressing swaps light and shadow, so the face looks sunken. DoubleBevel shows its second
      // bevel only while not pressed.
      if (look == Look::Pressed) {
        Bevel(canvas, w, h, 1, shadow, highlight);
      } else {
        Bevel(canvas, w, h, 1, highlight, shadow);
        if (style_ == Style::DoubleBevel) Bevel(canvas, w, h, 2, Sys(gfx::sys::Light3D), Sys(gfx::sys::ButtonShadow));
      }
      break;
    case Style::FlatUntilHover:
      // Idle and disabled draw no bevel, in keeping with the border in the back colour.
      if (look == Look::Pressed) Bevel(canvas, w, h, 1, shadow, highlight);
      if (look == Look::Hover) Bevel(canvas, w, h, 1, highlight, shadow);
      break;
    case Style::FlatHighlight:
      if (look != Look::Pressed) canvas.FrameRect(inner, highlight);
      break;
    case Style::LinedGradient: {
      // Stays null when no inner lines are due: pressed, disabled, or idle without a visible
      // focus. Hovering takes precedence over the focus.
      const std::array<Color, 5>* lines = nullptr;
      if (look == Look::Hover) {
        lines = &kHoverLinesLined;
      } else if (look == Look::Normal && hasFocus_ && focusRect_) {
        lines = &kFocusLinesLined;
      }
      if (lines != nullptr) {
        const auto& c = *lines;
        // Two lines at the bottom, two at the top and one on each side. At a height of 33 the
        // bottom pair lies at y = 31 and 30, the top pair at y = 2 and 1.
        canvas.DrawLine(Point{1, h - 2}, Point{w - 1, h - 2}, c[0]);
        canvas.DrawLine(Point{2, h - 3}, Point{w - 2, h - 3}, c[1]);
        canvas.DrawLine(Point{2, 2}, Point{w - 2, 2}, c[2]);
        canvas.DrawLine(Point{1, 1}, Point{w - 1, 1}, c[3]);
        canvas.DrawLine(Point{1, 2}, Point{1, h - 2}, c[4]);
        canvas.DrawLine(Point{w - 2, 2}, Point{w - 2, h - 2}, c[4]);
      }
      break;
    }
    case Style::Glass:
      // The inner line is the whole focus indication of this style.
      canvas.FrameRect(inner, look == Look::Pressed     ? kInnerPressedGlass
                              : focusRect_ && hasFocus_ ? kInnerFocusGlass
                                                        : gfx::colors::White);
      break;
    default: break;
  }
}

void Abutton::PaintFocus(gfx::Canvas& canvas, const Rect& captionBox) {
  const int w = size_.width;
  const int h = size_.height;
  // These two styles show the focus through the inner lines of PaintOutline, so a second mark is
  // not drawn.
  if (style_ == Style::LinedGradient || style_ == Style::Glass) return;
  if (style_ == Style::FlatHighlight) {
    // Without a caption there is nothing to surround, and this style shows no ring.
    if (!captionBox.IsEmpty()) {
      canvas.FrameRegion(gfx::Region::FromRoundRect(captionBox.Inflated(3, 2), 6, 6), kFocusRoundFlat);
    }
    return;
  }
  const Rect focus{4, 4, w - 4, h - 4};
  canvas.FrameRect(focus, kFocusLine);
  // GetPixel is compared with this value, so it must be the colour as the canvas resolves it.
  const Color line = canvas.Resolve(kFocusLine);
  // Makes the frame dotted by blackening pixels two apart, counted from its top left corner. The
  // scan crosses the inside too, and the colour test is what spares the face and the caption
  // there.
  for (int y = focus.top; y < focus.bottom; y += 2) {
    for (int x = focus.left; x < focus.right; x += 2) {
      if (canvas.GetPixel(Point{x, y}) == line) canvas.SetPixel(Point{x, y}, gfx::colors::Black);
    }
  }
}

void Abutton::PaintDropDown(gfx::Canvas& canvas) {
  // The mark reaches 9 pixels to the right of this start: on a button 80 wide it begins at x = 2
  // on the left or x = 59 on the right.
  const int x0 = dropDown_ == DropDownMark::Left ? 2 : size_.width - 21;
  const int cy = size_.height / 2;
  // Two chevrons pointing down, five rows apart around the middle. At a height of 33 the upper one
  // goes from (59, 11) to (63, 15) and up to (68, 10) on the right side; the inner loop repeats it
  // one row lower to make it thicker.
  for (int y0 : {cy - 5, cy}) {
    for (int t = 0; t < 2; ++t) {
      canvas.DrawLine(Point{x0, y0 + t}, Point{x0 + 4, y0 + 4 + t}, gfx::colors::Black);
      canvas.DrawLine(Point{x0 + 4, y0 + 4 + t}, Point{x0 + 9, y0 - 1 + t}, gfx::colors::Black);
    }
  }
}

}  // namespace controls
