// The skinned button's input state machine, properties and window definition.
#include "controls/Abutton.h"

#include <algorithm>
#include <utility>

#include "controls/ColorMath.h"

namespace controls {
namespace {

// Stands as the default back colour in the constructor, the style presets, WriteProperties and
// ReadProperties. Writing and reading must name the same default, or a key that is missing would
// come back as another colour.
const gfx::Color kButtonFace = gfx::SystemColor(gfx::sys::ButtonFace);

// One row of the theme table, in the order SetButtonTheme copies it. The single border value
// serves the normal, hover and pressed borders alike.
struct ThemeColors {
  gfx::Color back, hover, pressed, border;
};

// Themes 1..8.
constexpr ThemeColors kThemes[] = {
    {15840154, 16644084, 16443101, 15840154}, {4043938, 14677234, 12117984, 4043938},
    {11903133, 16250356, 15525862, 11903133}, {11256514, 15923448, 15134190, 11256514},
    {181749, 14875135, 11530238, 181749},     {2504331, 4678655, 4349166, 255},
    {5737262, 10485588, 8441155, 65280},      {9125927, 16741960, 13459258, 16711680},
};

}  // namespace

// The caption and the font are copied from the members name_ and ambientFont_, because the
// parameters have been moved from by then. This relies on name_ and ambientFont_ being declared
// before caption_ and font_ in the class. The host must already accept Invalidate, since the body
// calls it.
Abutton::Abutton(std::string name, Host& host, gfx::Font ambientFont, const gfx::SystemColors& colors)
    : name_(std::move(name)),
      host_(&host),
      ambientFont_(std::move(ambientFont)),
      colors_(&colors),
      backColor_(kButtonFace),
      backColorPressed_(kButtonFace),
      backColorHover_(kButtonFace),
      caption_(name_),
      font_(ambientFont_) {
  Repaint();
}

// Draws nothing itself: the host is told that the picture is stale, and the drawing happens in
// Paint. State changes therefore come first and Repaint after them.
void Abutton::Repaint() { host_->Invalidate(); }

// Tests the bounding box and ignores the shape, so the corners outside an ellipse still hover.
// Pressing uses the stricter Hits.
bool Abutton::Inside(gfx::Point at) const {
  // Hover tracking counts the right and bottom edges as inside.
  return at.x >= 0 && at.y >= 0 && at.x <= size_.width && at.y <= size_.height;
}

// Decides whether a press or a click counts: the point must lie in the box and, for a shaped
// button, in its region. The region is computed from the current size, not taken from lastRegion_,
// so it is right even before the next Paint.
bool Abutton::Hits(gfx::Point at) const {
  if (!gfx::Rect::FromSize(size_).Contains(at)) return false;
  const std::optional<gfx::Region> region = ShapeRegion();
  return !region || region->Contains(at);
}

// The order of the tests is the priority. A latching button whose value is true looks pressed even
// while the pointer hovers over it, and a disabled one looks disabled whatever its value.
Abutton::Look Abutton::CurrentLook() const {
  if (!enabled_) return Look::Disabled;
  if (pressed_ || (type_ == Type::Latching && value_)) return Look::Pressed;
  if (hovering_) return Look::Hover;
  return Look::Normal;
}

// ---------------------------------------------------------------- input

void Abutton::PointerMoved(gfx::Point at, MouseButton held, int shift) {
  if (!enabled_) return;
  const bool inside = Inside(at);
  // Holding the capture while over the button is how leaving it is noticed:
  // the first move outside still arrives here.
  if (inside && !host_->HasCapture()) host_->SetCapture(true);
  if (!inside && host_->HasCapture()) host_->SetCapture(false);
  // Acts on crossing the edge, not on each move, so moving about inside does not repaint.
  if (inside != hovering_) {
    hovering_ = inside;
    pressed_ = false;
    // Leaving disarms the click: press, drag out, drag back and release gives no Click. Entering
    // keeps the flag, so a press that arrived before the first move can still click.
    if (!inside) leftDownInside_ = false;
    Repaint();
  }
  if (onMouseMove) onMouseMove(held, shift, at);
}

// Any mouse button shows the pressed look, but the left one alone arms the click that
// PointerReleased may raise.
void Abutton::PointerPressed(gfx::Point at, MouseButton button, int shift) {
  if (!enabled_ || !Hits(at)) return;
  pressed_ = true;
  if (button == MouseButton::Left) leftDownInside_ = true;
  Repaint();
  if (onMouseDown) onMouseDown(button, shift, at);
}

void Abutton::PointerReleased(gfx::Point at, MouseButton button, int shift) {
  if (!enabled_) return;
  // Hover tracking needs the capture to see the pointer leave, so a release that finds it gone
  // takes it again. If the pointer is outside by then, the next PointerMoved gives it up.
  if (!host_->HasCapture()) host_->SetCapture(true);
  // Decided before the flag is cleared on the next line and before a handler can change the
  // button.
  const bool click = button == MouseButton::Left && leftDownInside_ && Hits(at);
  if (button == MouseButton::Left) leftDownInside_ = false;
  pressed_ = false;
  Repaint();
  if (onMouseUp) onMouseUp(button, shift, at);
  // MouseUp comes before Click. If its handler disables the button, Click returns without latching
  // or raising anything.
  if (click) Click();
}

void Abutton::PointerDoubleClicked(gfx::Point at, MouseButton button, int shift) {
  (void)shift;
  // Raises onDblClick but not onMouseDown. Since the release clicks again, a double click on a
  // latching button flips the value twice and leaves it as it was.
  if (!enabled_ || !Hits(at)) return;
  pressed_ = true;
  if (button == MouseButton::Left) leftDownInside_ = true;
  Repaint();
  if (onDblClick) onDblClick();
}

void Abutton::KeyDown(int keyCode, int shift) {
  if (!enabled_) return;
  if (keyCode == key::Space || keyCode == key::Enter) {
    pressed_ = true;
    // Keeps the first key while it is held, through autorepeat and a second key. Space down, Enter
    // down, Space up clicks once; the later Enter up finds pressed_ false and does not click.
    if (keyDown_ == 0) keyDown_ = keyCode;
    Repaint();
  }
  if (onKeyDown) onKeyDown(keyCode, shift);
}

void Abutton::KeyUp(int keyCode, int shift) {
  if (!enabled_) return;
  bool click = false;
  // A release clicks if the press is still standing. A pointer that crossed the edge meanwhile has
  // cleared pressed_, and then the key comes up without a click.
  if (pressed_) {
    pressed_ = false;
    // Zero means that no key holds the button, so it is excluded before the codes are compared.
    click = keyDown_ != 0 && keyCode == keyDown_;
    Repaint();
  }
  // Outside the test above on purpose of state: the key must be forgotten even when its press was
  // cancelled, or KeyDown would not record the next one.
  if (keyCode == keyDown_) keyDown_ = 0;
  if (onKeyUp) onKeyUp(keyCode, shift);
  if (click) Click();
}

void Abutton::KeyPress(int ascii) {
  if (enabled_ && onKeyPress) onKeyPress(ascii);
}

// Tracks the focus while disabled too, so the focus mark is right once the button is enabled
// again. A press of the mouse alone survives the loss of focus, because keyDown_ is 0 then.
void Abutton::FocusChanged(bool focused) {
  hasFocus_ = focused;
  // A key held while the focus leaves would otherwise keep the button pressed.
  if (!focused && keyDown_ != 0) {
    pressed_ = false;
    keyDown_ = 0;
  }
  Repaint();
}

void Abutton::CaptureLost() {
  // Tells a press held by a key from one held by the mouse. With Space down it is true and the
  // press stays; with the right mouse button down keyDown_ is 0, so the press ends.
  const bool keyPressed = keyDown_ != 0 && pressed_;
  // Nothing would change, so the repaint is spared.
  if (!hovering_ && !leftDownInside_ && (pressed_ == keyPressed)) return;
  hovering_ = false;
  leftDownInside_ = false;
  pressed_ = keyPressed;
  Repaint();
}

void Abutton::Click() {
  if (!enabled_) return;
  // Flipped before onClick runs, so the handler reads the new value.
  if (type_ == Type::Latching) value_ = !value_;
  Repaint();
  if (onClick) onClick();
}

// ---------------------------------------------------------------- properties

void Abutton::SetButtonStyle(Style style) {
  // The presets below replace colours set earlier, so choose the style first and then any colours
  // of your own. A number outside the named styles changes no colour.
  style_ = style;
  switch (style) {
    case Style::Bevel:
    case Style::DoubleBevel:
    case Style::FlatUntilHover: backColor_ = backColorHover_ = backColorPressed_ = kButtonFace; break;
    case Style::FlatHighlight:
      backColor_ = backColorHover_ = kButtonFace;
      backColorPressed_ = 10066329;
      // A transparent face is kept; other fills give way to the one this style is meant for.
      if (styleColors_ != FaceFill::Transparent) styleColors_ = FaceFill::Solid;
      break;
    case Style::TintGradient:
      backColor_ = kButtonFace;
      backColorHover_ = 11969951;
      backColorPressed_ = 11504768;
      break;
    case Style::LinedGradient:
      backColor_ = 13819613;
      backColorHover_ = backColorPressed_ = gfx::colors::White;
      // With both second colours white, this fill runs from white at the top to the back colour at
      // the bottom.
      if (styleColors_ != FaceFill::Transparent) styleColors_ = FaceFill::GradientUp;
      break;
    case Style::Glass:
      backColor_ = 14211288;
      backColorHover_ = 16243621;
      backColorPressed_ = 15715986;
      break;
    case Style::WhiteGradient:
      backColor_ = backColorHover_ = backColorPressed_ = gfx::SystemColor(gfx::sys::Desktop);
      break;
  }
  Repaint();
}

void Abutton::SetButtonTheme(int theme) {
  theme_ = theme;
  // Guards the table index: theme 1 reads row 0 and theme 8 row 7. Other numbers are stored but
  // leave the colours as they are, so 0 does not undo an earlier theme.
  if (theme >= 1 && theme <= 8) {
    const ThemeColors& t = kThemes[theme - 1];
    backColor_ = t.back;
    backColorHover_ = t.hover;
    backColorPressed_ = t.pressed;
    borderColor_ = borderColorHover_ = borderColorPressed_ = t.border;
  }
  Repaint();
}

// Generates the setters that merely store and repaint, without checking ranges. Types such as
// Shape need no qualification, because parameters of a member defined as Abutton::Set... are
// looked up in the class. SetValue made this way does not raise onClick.
#define KESTRIX_ABUTTON_SETTER(Name, member, Type) \
  void Abutton::Set##Name(Type v) {                \
    member = v;                                    \
    Repaint();                                     \
  }
KESTRIX_ABUTTON_SETTER(ButtonShape, shape_, Shape)
KESTRIX_ABUTTON_SETTER(ButtonStyleColors, styleColors_, FaceFill)
KESTRIX_ABUTTON_SETTER(ButtonType, type_, Type)
KESTRIX_ABUTTON_SETTER(CaptionAlignment, captionAlignment_, Placement)
KESTRIX_ABUTTON_SETTER(CaptionEffect, captionEffect_, TextEffect)
KESTRIX_ABUTTON_SETTER(CaptionStyle, captionStyle_, TextFill)
KESTRIX_ABUTTON_SETTER(DropDown, dropDown_, DropDownMark)
KESTRIX_ABUTTON_SETTER(PictureAlignment, pictureAlignment_, Placement)
KESTRIX_ABUTTON_SETTER(BackColor, backColor_, gfx::Color)
KESTRIX_ABUTTON_SETTER(BackColorPressed, backColorPressed_, gfx::Color)
KESTRIX_ABUTTON_SETTER(BackColorHover, backColorHover_, gfx::Color)
KESTRIX_ABUTTON_SETTER(BorderColor, borderColor_, gfx::Color)
KESTRIX_ABUTTON_SETTER(BorderColorPressed, borderColorPressed_, gfx::Color)
KESTRIX_ABUTTON_SETTER(BorderColorHover, borderColorHover_, gfx::Color)
KESTRIX_ABUTTON_SETTER(ForeColor, foreColor_, gfx::Color)
KESTRIX_ABUTTON_SETTER(ForeColorPressed, foreColorPressed_, gfx::Color)
KESTRIX_ABUTTON_SETTER(ForeColorHover, foreColorHover_, gfx::Color)
KESTRIX_ABUTTON_SETTER(EffectColor, effectColor_, gfx::Color)
KESTRIX_ABUTTON_SETTER(FocusRect, focusRect_, bool)
KESTRIX_ABUTTON_SETTER(Value, value_, bool)
KESTRIX_ABUTTON_SETTER(HandPointer, handPointer_, bool)
KESTRIX_ABUTTON_SETTER(PictureGray, pictureGray_, bool)
KESTRIX_ABUTTON_SETTER(MousePointer, mousePointer_, int)
#undef KESTRIX_ABUTTON_SETTER

void Abutton::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Repaint();
}

// Passing nullopt removes the picture.
void Abutton::SetPicture(std::optional<gfx::Image> picture) {
  picture_ = std::move(picture);
  Repaint();
}

void Abutton::SetFont(const gfx::Font& font) {
  font_ = font;
  Repaint();
}

void Abutton::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // Input is ignored while disabled, so a release or a leaving pointer would go unnoticed.
  // Clearing the state here keeps the button from coming back pressed when enabled again.
  if (!enabled) {
    pressed_ = hovering_ = leftDownInside_ = false;
    keyDown_ = 0;
    if (host_->HasCapture()) host_->SetCapture(false);
  }
  Repaint();
}

// Takes the size as given; the minimum and the square are enforced at the next Paint.
void Abutton::Resize(gfx::Size size) {
  size_ = size;
  Repaint();
}

// ---------------------------------------------------------------- window definition

void Abutton::WriteProperties(PropertyBag& bag) const {
  // The third argument is the property's default. It must match the one in ReadProperties and the
  // member's initial value; change them together.
  bag.Write("ButtonShape", shape_, Shape::Rectangle);
  bag.Write("ButtonStyle", style_, Style::Bevel);
  bag.Write("ButtonStyleColors", styleColors_, FaceFill::Solid);
  bag.Write("ButtonTheme", theme_, 0);
  bag.Write("ButtonType", type_, Type::Push);
  bag.Write("CaptionAlignment", captionAlignment_, Placement::Centre);
  bag.Write("CaptionEffect", captionEffect_, TextEffect::None);
  bag.Write("CaptionStyle", captionStyle_, TextFill::Plain);
  bag.Write("DropDown", dropDown_, DropDownMark::None);
  bag.Write("PictureAlignment", pictureAlignment_, Placement::Centre);
  bag.Write("BackColor", backColor_, kButtonFace);
  bag.Write("BackColorPressed", backColorPressed_, kButtonFace);
  bag.Write("BackColorHover", backColorHover_, kButtonFace);
  bag.Write("BorderColor", borderColor_, gfx::Color{0});
  bag.Write("BorderColorPressed", borderColorPressed_, gfx::Color{0});
  bag.Write("BorderColorHover", borderColorHover_, gfx::Color{0});
  bag.Write("ForeColor", foreColor_, gfx::Color{0});
  bag.Write("ForeColorPressed", foreColorPressed_, gfx::Color{255});
  bag.Write("ForeColorHover", foreColorHover_, gfx::Color{16711680});
  bag.Write("EffectColor", effectColor_, gfx::colors::White);
  // The default here is the button's own name, and for Font the ambient font, so these two differ
  // from one button to another.
  bag.Write("Caption", caption_, name_);
  bag.Write("FocusRect", focusRect_, true);
  bag.Write("Value", value_, false);
  bag.Write("HandPointer", handPointer_, false);
  // An empty image stands for no picture; ReadProperties turns it back into nullopt.
  bag.Write("Picture", picture_.value_or(gfx::Image{}), gfx::Image{});
  bag.Write("PictureGray", pictureGray_, false);
  bag.Write("Enabled", enabled_, true);
  bag.Write("Font", font_, ambientFont_);
  bag.Write("MousePointer", mousePointer_, 0);
}

void Abutton::ReadProperties(const PropertyBag& bag) {
  // Straight into the members: the style's colour presets must not overwrite
  // the stored colours.
  shape_ = bag.Read("ButtonShape", Shape::Rectangle);
  style_ = bag.Read("ButtonStyle", Style::Bevel);
  styleColors_ = bag.Read("ButtonStyleColors", FaceFill::Solid);
  theme_ = bag.Read("ButtonTheme", 0);
  type_ = bag.Read("ButtonType", Type::Push);
  captionAlignment_ = bag.Read("CaptionAlignment", Placement::Centre);
  captionEffect_ = bag.Read("CaptionEffect", TextEffect::None);
  captionStyle_ = bag.Read("CaptionStyle", TextFill::Plain);
  dropDown_ = bag.Read("DropDown", DropDownMark::None);
  pictureAlignment_ = bag.Read("PictureAlignment", Placement::Centre);
  backColor_ = bag.Read("BackColor", kButtonFace);
  backColorPressed_ = bag.Read("BackColorPressed", kButtonFace);
  backColorHover_ = bag.Read("BackColorHover", kButtonFace);
  borderColor_ = bag.Read("BorderColor", gfx::Color{0});
  borderColorPressed_ = bag.Read("BorderColorPressed", gfx::Color{0});
  borderColorHover_ = bag.Read("BorderColorHover", gfx::Color{0});
  foreColor_ = bag.Read("ForeColor", gfx::Color{0});
  foreColorPressed_ = bag.Read("ForeColorPressed", gfx::Color{255});
  foreColorHover_ = bag.Read("ForeColorHover", gfx::Color{16711680});
  effectColor_ = bag.Read("EffectColor", gfx::colors::White);
  caption_ = bag.Read("Caption", name_);
  focusRect_ = bag.Read("FocusRect", true);
  value_ = bag.Read("Value", false);
  handPointer_ = bag.Read("HandPointer", false);
  gfx::Image picture = bag.Read("Picture", gfx::Image{});
  picture_ = picture.IsEmpty() ? std::nullopt : std::optional<gfx::Image>(std::move(picture));
  pictureGray_ = bag.Read("PictureGray", false);
  mousePointer_ = bag.Read("MousePointer", 0);
  // The font and the enabled state go through their setters last, when the other members are in
  // place. That brings the repaint, and a stored false also ends a press, the hover and the
  // capture.
  SetFont(bag.Read("Font", ambientFont_));
  SetEnabled(bag.Read("Enabled", true));
}

}  // namespace controls
