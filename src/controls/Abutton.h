// The program's own push button: gradient face, one-pixel border with an inner
// highlight, a caption whose colour follows the pointer; painted onto any
// Canvas, driven by input calls from its host.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "controls/Host.h"
#include "controls/PropertyBag.h"
#include "gfx/Canvas.h"

namespace controls {

/// Virtual-key codes the button reacts to.
namespace key {
inline constexpr int Enter = 13;
inline constexpr int Space = 32;
}  // namespace key

class Abutton {
 public:
  // The modes of the stored properties. Their numbers are what a window definition
  // stores; a stored number outside the names is kept and drawn as no mode draws.

  /// Outline and window region (ButtonShape). From Ellipse on, the button is square.
  enum class Shape {
    Rectangle = 0,
    RoundedRectangle = 1,
    Ellipse = 2,
    Diamond = 3,
    TriangleUp = 4,
    TriangleLeft = 5,
    TriangleRight = 6,
    TriangleDown = 7,
    ArrowUp = 8,
    ArrowLeft = 9,
    ArrowRight = 10,
    ArrowDown = 11,
  };
  /// The look (ButtonStyle); setting one presets the back colours.
  enum class Style {
    Bevel = 1,           ///< raised bevel in the system's 3D colours
    DoubleBevel = 2,     ///< the same with a second, inner bevel
    FlatUntilHover = 3,  ///< no border until hovered or pressed
    FlatHighlight = 4,   ///< flat, shadow border, inner highlight
    TintGradient = 5,    ///< face fading to a fixed tint when hovered or pressed
    LinedGradient = 6,   ///< black border, coloured inner lines on hover and focus
    Glass = 7,           ///< light edges around the state colour (the windows' own style)
    WhiteGradient = 8,   ///< face fading to white, border in the face colour
  };
  /// How the face is filled (ButtonStyleColors), between BackColor and a second
  /// colour (BackColorHover while hovering, else BackColorPressed).
  enum class FaceFill {
    Transparent = 0,
    Solid = 1,                  ///< the state's back colour
    GradientDown = 2,           ///< BackColor at the top to the second colour
    GradientUp = 3,             ///< the second colour at the top to BackColor
    GradientRight = 4,          ///< BackColor at the left to the second colour
    GradientLeft = 5,           ///< the second colour at the left to BackColor
    GradientToMiddleRow = 6,    ///< BackColor at top and bottom, the second colour across the middle
    GradientToMiddleColumn = 7  ///< BackColor at left and right, the second colour down the middle
  };
  /// ButtonType: a push button, or one whose click latches `Value`.
  enum class Type { Push = 0, Latching = 1 };
  /// Where the caption or the picture sits (CaptionAlignment, PictureAlignment):
  /// 5 pixels from the named edge, centred the other way.
  enum class Placement { Top = 0, Left = 1, Centre = 2, Right = 3, Bottom = 4 };
  /// A copy of the caption in EffectColor behind it (CaptionEffect).
  enum class TextEffect { None = 0, Raised = 1, Shadow = 2, Outline = 3 };
  /// The caption's own colours (CaptionStyle): plain, or a gradient from ForeColor to
  /// the state's colour across the text or down it.
  enum class TextFill { Plain = 0, GradientAcross = 1, GradientDown = 2 };
  /// Where the drop-down mark is drawn (DropDown).
  enum class DropDownMark { None = 0, Left = 1, Right = 2 };

  /// A button named `name` (its caption until one is set), 80 × 33 pixels, with
  /// the defaults of every property and `ambientFont` (the hosting window's font)
  /// as its font. `host` and `colors` must outlive the button.
  Abutton(std::string name, Host& host, gfx::Font ambientFont = gfx::Font{},
          const gfx::SystemColors& colors = gfx::PlatformSystemColors());

  // --- Events raised to the host, after the button's own handling ---
  std::function<void()> onClick;
  std::function<void()> onDblClick;
  std::function<void(int key, int shift)> onKeyDown;
  std::function<void(int key, int shift)> onKeyUp;
  std::function<void(int ascii)> onKeyPress;
  std::function<void(MouseButton button, int shift, gfx::Point at)> onMouseDown;
  std::function<void(MouseButton button, int shift, gfx::Point at)> onMouseMove;
  std::function<void(MouseButton button, int shift, gfx::Point at)> onMouseUp;

  // --- Input from the host (positions in the button's pixels) ---
  /// Hover tracking: inside (edges included) takes the capture and hovers;
  /// outside releases it. A change of hovering clears pressed and repaints.
  void PointerMoved(gfx::Point at, MouseButton held = MouseButton::None, int shift = 0);
  void PointerPressed(gfx::Point at, MouseButton button, int shift = 0);
  /// Ends a press; raises Click when the left button went down on the button and
  /// comes up on it without having left it meanwhile.
  void PointerReleased(gfx::Point at, MouseButton button, int shift = 0);
  /// The second press of a double click: pressed like a press (its release
  /// clicks again), then DblClick.
  void PointerDoubleClicked(gfx::Point at, MouseButton button, int shift = 0);
  /// Space and Enter press the button; their release clicks it once.
  void KeyDown(int keyCode, int shift = 0);
  void KeyUp(int keyCode, int shift = 0);
  void KeyPress(int ascii);
  void FocusChanged(bool focused);
  /// The host no longer holds the capture by which leaving the button is noticed: the
  /// hover and a press of the mouse end (a press of Space or Enter stays).
  void CaptureLost();
  /// A click from code: the same as a click by the user (latches `value` for a
  /// latching button, repaints, raises Click). Does nothing while disabled.
  void Click();

  // --- State ---
  bool IsPressed() const { return pressed_; }
  bool IsHovering() const { return hovering_; }
  bool HasFocus() const { return hasFocus_; }

  // --- Properties; every setter repaints ---
  Shape ButtonShape() const { return shape_; }
  void SetButtonShape(Shape shape);
  Style ButtonStyle() const { return style_; }
  /// Also presets the three back colours (and for FlatHighlight and LinedGradient
  /// the face fill, unless that is transparent).
  void SetButtonStyle(Style style);
  FaceFill ButtonStyleColors() const { return styleColors_; }
  void SetButtonStyleColors(FaceFill fill);
  /// A colour preset, 1–8; 0 for none.
  int ButtonTheme() const { return theme_; }
  /// Themes 1–8 set the three back colours and all three border colours.
  void SetButtonTheme(int theme);
  Type ButtonType() const { return type_; }
  void SetButtonType(Type type);
  Placement CaptionAlignment() const { return captionAlignment_; }
  void SetCaptionAlignment(Placement placement);
  TextEffect CaptionEffect() const { return captionEffect_; }
  void SetCaptionEffect(TextEffect effect);
  TextFill CaptionStyle() const { return captionStyle_; }
  void SetCaptionStyle(TextFill fill);
  DropDownMark DropDown() const { return dropDown_; }
  void SetDropDown(DropDownMark where);
  Placement PictureAlignment() const { return pictureAlignment_; }
  void SetPictureAlignment(Placement placement);

  gfx::Color BackColor() const { return backColor_; }
  void SetBackColor(gfx::Color c);
  gfx::Color BackColorPressed() const { return backColorPressed_; }
  void SetBackColorPressed(gfx::Color c);
  gfx::Color BackColorHover() const { return backColorHover_; }
  void SetBackColorHover(gfx::Color c);
  gfx::Color BorderColor() const { return borderColor_; }
  void SetBorderColor(gfx::Color c);
  gfx::Color BorderColorPressed() const { return borderColorPressed_; }
  void SetBorderColorPressed(gfx::Color c);
  gfx::Color BorderColorHover() const { return borderColorHover_; }
  void SetBorderColorHover(gfx::Color c);
  gfx::Color ForeColor() const { return foreColor_; }
  void SetForeColor(gfx::Color c);
  gfx::Color ForeColorPressed() const { return foreColorPressed_; }
  void SetForeColorPressed(gfx::Color c);
  gfx::Color ForeColorHover() const { return foreColorHover_; }
  void SetForeColorHover(gfx::Color c);
  gfx::Color EffectColor() const { return effectColor_; }
  void SetEffectColor(gfx::Color c);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool FocusRect() const { return focusRect_; }
  void SetFocusRect(bool show);
  bool Value() const { return value_; }
  void SetValue(bool value);
  bool HandPointer() const { return handPointer_; }
  void SetHandPointer(bool hand);
  const std::optional<gfx::Image>& Picture() const { return picture_; }
  void SetPicture(std::optional<gfx::Image> picture);
  bool PictureGray() const { return pictureGray_; }
  void SetPictureGray(bool gray);
  bool Enabled() const { return enabled_; }
  /// A disabled button takes no input: hovering, pressing and the capture end.
  void SetEnabled(bool enabled);
  const gfx::Font& Font() const { return font_; }
  void SetFont(const gfx::Font& font);
  int MousePointer() const { return mousePointer_; }
  void SetMousePointer(int pointer);

  // --- Size, shape and painting ---
  gfx::Size GetSize() const { return size_; }
  /// The host's control changed size; a repaint follows.
  void Resize(gfx::Size size);
  /// The shape's window region for the current size (none for the rectangle).
  std::optional<gfx::Region> ShapeRegion() const;
  /// Enforces the minimum size (25 × 25) and, for shapes from Ellipse on, a square
  /// (asking the host for the new size), then paints the whole button.
  void Paint(gfx::Canvas& canvas);

  // --- Window definition ---
  void WriteProperties(PropertyBag& bag) const;
  /// Reads every stored key; missing keys are the defaults (the caption the
  /// button's name, the font the ambient font).
  void ReadProperties(const PropertyBag& bag);

  static constexpr int kMinimumSide = 25;

 private:
  enum class Look { Normal, Hover, Pressed, Disabled };
  Look CurrentLook() const;
  void Repaint();
  bool Inside(gfx::Point at) const;
  bool Hits(gfx::Point at) const;
  void EnforceSize();
  void UpdateRegion();
  void PaintFaceFill(gfx::Canvas& canvas, Look look);
  void PaintStyle(gfx::Canvas& canvas, Look look, gfx::Color& border);
  void PaintGlass(gfx::Canvas& canvas, Look look, gfx::Color& border);
  void PaintPicture(gfx::Canvas& canvas, Look look);
  gfx::Rect PaintCaption(gfx::Canvas& canvas, Look look);
  void PaintOutline(gfx::Canvas& canvas, Look look, gfx::Color border);
  void PaintFocus(gfx::Canvas& canvas, const gfx::Rect& captionBox);
  void PaintDropDown(gfx::Canvas& canvas);
  bool AcrossWidth() const;

  std::string name_;
  Host* host_;
  gfx::Font ambientFont_;
  const gfx::SystemColors* colors_;
  gfx::Size size_{80, 33};
  std::optional<gfx::Region> lastRegion_;

  bool pressed_ = false;
  bool hovering_ = false;
  bool hasFocus_ = false;
  bool leftDownInside_ = false;
  int keyDown_ = 0;  // the key that pressed the button, 0 when none

  Shape shape_ = Shape::Rectangle;
  Style style_ = Style::Bevel;
  FaceFill styleColors_ = FaceFill::Solid;
  int theme_ = 0;
  Type type_ = Type::Push;
  Placement captionAlignment_ = Placement::Centre;
  TextEffect captionEffect_ = TextEffect::None;
  TextFill captionStyle_ = TextFill::Plain;
  DropDownMark dropDown_ = DropDownMark::None;
  Placement pictureAlignment_ = Placement::Centre;
  gfx::Color backColor_;
  gfx::Color backColorPressed_;
  gfx::Color backColorHover_;
  gfx::Color borderColor_ = 0;
  gfx::Color borderColorPressed_ = 0;
  gfx::Color borderColorHover_ = 0;
  gfx::Color foreColor_ = 0;
  gfx::Color foreColorPressed_ = 255;
  gfx::Color foreColorHover_ = 16711680;
  gfx::Color effectColor_ = gfx::colors::White;
  std::string caption_;
  bool focusRect_ = true;
  bool value_ = false;
  bool handPointer_ = false;
  std::optional<gfx::Image> picture_;
  bool pictureGray_ = false;
  bool enabled_ = true;
  gfx::Font font_;
  int mousePointer_ = 0;
};

}  // namespace controls
