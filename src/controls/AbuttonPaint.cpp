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

// Style 7.
constexpr Color kBorder7 = 9408398;           // RGB 142, 143, 143
constexpr Color kBorderHover7 = 11632444;     // RGB 60, 127, 177
constexpr Color kBorderPressed7 = 6045981;    // RGB 29, 65, 92
constexpr Color kBorderDisabled7 = 11907757;  // RGB 173, 178, 181
constexpr Color kLightPressed7 = 16313557;    // RGB 213, 236, 248
constexpr Color kLightHover7 = 16710903;      // RGB 247, 252, 254
constexpr Color kLightNormal7 = 15724527;     // RGB 239, 239, 239
constexpr Color kFaceDisabled7 = 15790320;    // RGB 240, 240, 240
constexpr Color kLightDisabled7 = 16053492;   // RGB 244, 244, 244
constexpr Color kInnerPressed7 = 13611123;    // RGB 115, 176, 207
constexpr Color kInnerFocus7 = 16698372;      // RGB 4, 204, 254
// Other styles.
constexpr Color kFocusLine = 13750737;
constexpr Color kFocusRound4 = 13408665;
constexpr Color kTintPressed5 = 10846065;
constexpr Color kTintHover5 = 11311249;
constexpr Color kFacePressed6 = 14739174;
constexpr Color kFaceDisabled6 = 14411751;
constexpr Color kBorderDisabled6 = 9284523;
constexpr std::array<Color, 5> kHoverLines6 = {1088220, 3257072, 9492215, 13562879, 9231359};
constexpr std::array<Color, 5> kFocusLines6 = {14257497, 14854529, 15782325, 16242621, 16771022};
constexpr Color kFaceDisabled8 = 10794679;

Color Sys(int index) { return gfx::SystemColor(index); }

std::uint8_t Mix(int a, int b, double t) {
  return static_cast<std::uint8_t>(std::clamp(RoundToInt(a + (b - a) * t), 0, 255));
}

Color MixColor(Color a, Color b, double t) {
  return gfx::Rgb(Mix(gfx::RedOf(a), gfx::RedOf(b), t), Mix(gfx::GreenOf(a), gfx::GreenOf(b), t),
                  Mix(gfx::BlueOf(a), gfx::BlueOf(b), t));
}

// The bevel inside a one-pixel border: top and left in `topLeft`, bottom and right in `bottomRight`.
void Bevel(gfx::Canvas& canvas, int w, int h, int inset, Color topLeft, Color bottomRight) {
  canvas.DrawLine(Point{inset, inset}, Point{w - inset, inset}, topLeft);
  canvas.DrawLine(Point{inset, inset}, Point{inset, h - inset}, topLeft);
  canvas.DrawLine(Point{inset, h - inset - 1}, Point{w - inset, h - inset - 1}, bottomRight);
  canvas.DrawLine(Point{w - inset - 1, inset}, Point{w - inset - 1, h - inset}, bottomRight);
}

}  // namespace

bool Abutton::AcrossWidth() const { return shape_ == 4 || shape_ == 7 || shape_ == 8 || shape_ == 11; }

std::optional<gfx::Region> Abutton::ShapeRegion() const {
  const int w = size_.width;
  const int h = size_.height;
  const double s = w;
  auto p = [](double x, double y) { return Point{RoundToInt(x), RoundToInt(y)}; };
  switch (shape_) {
    case 1: return gfx::Region::FromRoundRect(Rect{0, 0, w, h}, 15, 15);
    case 2: return gfx::Region::FromEllipse(Rect{0, 0, w, h});
    case 3: return gfx::Region::FromPolygon({p(s, s / 2), p(s / 2, 0), p(0, s / 2), p(s / 2, s)});
    case 4: return gfx::Region::FromPolygon({p(0, s), p(s / 2, 0), p(s, s)});
    case 5: return gfx::Region::FromPolygon({p(0, s / 2), p(s, 0), p(s, s)});
    case 6: return gfx::Region::FromPolygon({p(s, s / 2), p(0, 0), p(0, s)});
    case 7: return gfx::Region::FromPolygon({p(0, 1), p(s / 2, s), p(s, 1)});
    case 8:
      return gfx::Region::FromPolygon({p(s / 2, 0), p(0, s / 1.5), p(s / 3, s / 1.5), p(s / 3, s),
                                       p(s / 1.5, s), p(s / 1.5, s / 1.5), p(s, s / 1.5)});
    case 9:
      return gfx::Region::FromPolygon({p(0, s / 2), p(s / 1.5, 0), p(s / 1.5, s / 3), p(s, s / 3),
                                       p(s, s / 1.5), p(s / 1.5, s / 1.5), p(s / 1.5, s)});
    case 10:
      return gfx::Region::FromPolygon({p(s, s / 2), p(s / 3, 0), p(s / 3, s / 3), p(0, s / 3),
                                       p(0, s / 1.5), p(s / 3, s / 1.5), p(s / 3, s)});
    case 11:
      return gfx::Region::FromPolygon({p(s / 2, s), p(0, s / 3), p(s / 3, s / 3), p(s / 3, 0),
                                       p(s / 1.5, 0), p(s / 1.5, s / 3), p(s, s / 3)});
    default: return std::nullopt;
  }
}

void Abutton::EnforceSize() {
  gfx::Size s{std::max(size_.width, kMinimumSide), std::max(size_.height, kMinimumSide)};
  if (shape_ >= 2) s.height = s.width;
  if (s != size_) {
    size_ = s;
    host_->RequestSize(s);
  }
}

void Abutton::UpdateRegion() {
  std::optional<gfx::Region> region = ShapeRegion();
  const bool same = region.has_value() == lastRegion_.has_value() && (!region || *region == *lastRegion_);
  if (same) return;
  lastRegion_ = region;
  host_->SetRegion(std::move(region));
}

void Abutton::Paint(gfx::Canvas& canvas) {
  EnforceSize();
  UpdateRegion();
  const int w = size_.width;
  const int h = size_.height;
  host_->SetCursor(handPointer_ && ((hovering_ && !pressed_) || hasFocus_) ? Cursor::Hand : Cursor::Default);

  const Look look = CurrentLook();
  canvas.FillRect(Rect{0, 0, w, h}, backColor_);
  PaintFaceFill(canvas, look);
  Color border = look == Look::Pressed ? borderColorPressed_
                 : look == Look::Hover ? borderColorHover_
                                       : borderColor_;
  PaintStyle(canvas, look, border);
  PaintPicture(canvas, look);
  const Rect captionBox = PaintCaption(canvas, look);
  PaintOutline(canvas, look, border);
  if (focusRect_ && hasFocus_ && look != Look::Disabled) PaintFocus(canvas, captionBox);
  if (dropDown_ == 1 || dropDown_ == 2) PaintDropDown(canvas);
}

void Abutton::PaintFaceFill(gfx::Canvas& canvas, Look look) {
  const int w = size_.width;
  const int h = size_.height;
  const Color state = look == Look::Pressed ? backColorPressed_ : look == Look::Hover ? backColorHover_ : backColor_;
  const Color second = look == Look::Hover ? backColorHover_ : backColorPressed_;
  using gfx::GradientAxis;
  switch (styleColors_) {
    case 1: canvas.FillRect(Rect{0, 0, w, h}, state); break;
    case 2: canvas.FillGradient(Rect{0, 0, w, h}, backColor_, second, GradientAxis::TopToBottom); break;
    case 3: canvas.FillGradient(Rect{0, 0, w, h}, second, backColor_, GradientAxis::TopToBottom); break;
    case 4: canvas.FillGradient(Rect{0, 0, w, h}, backColor_, second, GradientAxis::LeftToRight); break;
    case 5: canvas.FillGradient(Rect{0, 0, w, h}, second, backColor_, GradientAxis::LeftToRight); break;
    case 6:
      canvas.FillGradient(Rect{0, 0, w, h / 2}, backColor_, second, GradientAxis::TopToBottom);
      canvas.FillGradient(Rect{0, h / 2, w, h}, second, backColor_, GradientAxis::TopToBottom);
      break;
    case 7:
      canvas.FillGradient(Rect{0, 0, w / 2, h}, backColor_, second, GradientAxis::LeftToRight);
      canvas.FillGradient(Rect{w / 2, 0, w, h}, second, backColor_, GradientAxis::LeftToRight);
      break;
    default: break;  // 0: transparent face
  }
}

void Abutton::PaintStyle(gfx::Canvas& canvas, Look look, Color& border) {
  const int w = size_.width;
  const int h = size_.height;
  const bool face = styleColors_ != 0;
  using gfx::GradientAxis;
  switch (style_) {
    case 1:
    case 2:
      borderColor_ = borderColorHover_ = borderColorPressed_ = Sys(gfx::sys::DarkShadow3D);
      border = borderColor_;
      break;
    case 3:
      borderColor_ = backColor_;
      borderColorHover_ = borderColorPressed_ = Sys(gfx::sys::ButtonShadow);
      border = look == Look::Pressed || look == Look::Hover ? borderColorHover_ : borderColor_;
      break;
    case 4:
      borderColor_ = borderColorHover_ = borderColorPressed_ = Sys(gfx::sys::ButtonShadow);
      border = borderColor_;
      break;
    case 5:
      borderColor_ = Sys(gfx::sys::ButtonFace);
      borderColorHover_ = borderColorPressed_ = gfx::colors::Black;
      border = look == Look::Pressed || look == Look::Hover ? gfx::colors::Black : borderColor_;
      if (face && look == Look::Pressed) {
        canvas.FillGradient(Rect{0, 0, w, h}, backColorPressed_, kTintPressed5, GradientAxis::TopToBottom);
      } else if (face && look == Look::Hover) {
        canvas.FillGradient(Rect{0, 0, w, h}, backColorHover_, kTintHover5, GradientAxis::TopToBottom);
      } else if (face) {
        canvas.FillRect(Rect{0, 0, w, h}, backColor_);
      }
      break;
    case 6:
      borderColor_ = borderColorHover_ = borderColorPressed_ = gfx::colors::Black;
      border = gfx::colors::Black;
      if (look == Look::Disabled) {
        if (face) canvas.FillRect(Rect{0, 0, w, h}, kFaceDisabled6);
        border = kBorderDisabled6;
      } else if (face) {
        canvas.FillGradient(Rect{0, 0, w, h}, look == Look::Pressed ? kFacePressed6 : backColorPressed_,
                            backColor_, GradientAxis::TopToBottom);
      }
      break;
    case 7:
      PaintStyle7(canvas, look, border);
      break;
    case 8:
      borderColor_ = backColor_;
      borderColorHover_ = backColorHover_;
      borderColorPressed_ = backColorPressed_;
      border = look == Look::Pressed ? borderColorPressed_ : look == Look::Hover ? borderColorHover_ : borderColor_;
      if (face) {
        const Color top = look == Look::Disabled ? kFaceDisabled8
                          : look == Look::Pressed ? backColorPressed_
                          : look == Look::Hover   ? backColorHover_
                                                  : backColor_;
        canvas.FillGradient(Rect{0, 0, w, h}, top, gfx::colors::White, GradientAxis::TopToBottom);
      }
      break;
    default:
      break;
  }
}

void Abutton::PaintStyle7(gfx::Canvas& canvas, Look look, Color& border) {
  borderColor_ = kBorder7;
  borderColorHover_ = kBorderHover7;
  borderColorPressed_ = kBorderPressed7;
  Color s = backColor_;
  Color l = kLightNormal7;
  switch (look) {
    case Look::Pressed: s = backColorPressed_, l = kLightPressed7, border = kBorderPressed7; break;
    case Look::Hover: s = backColorHover_, l = kLightHover7, border = kBorderHover7; break;
    case Look::Normal: border = kBorder7; break;
    case Look::Disabled: s = kFaceDisabled7, l = kLightDisabled7, border = kBorderDisabled7; break;
  }
  if (styleColors_ == 0) return;
  const int w = size_.width;
  const int h = size_.height;
  // Light at the leading edge, the state colour just past the middle, and
  // lighter again towards the far edge without reaching the light colour.
  if (AcrossWidth()) {
    canvas.FillGradient(Rect{0, 0, RoundToInt(w / 1.5) + 1, h}, l, s, gfx::GradientAxis::LeftToRight);
    canvas.FillGradient(Rect{RoundToInt(w / 2.0), 0, w + 26, h}, s, l, gfx::GradientAxis::LeftToRight);
  } else {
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
  Point at{RoundToInt((w - pw) / 2.0), RoundToInt((h - ph) / 2.0)};
  switch (pictureAlignment_) {
    case 0: at.y = 5; break;
    case 1: at.x = 5; break;
    case 3: at.x = w - 5 - pw; break;
    case 4: at.y = h - 5 - ph; break;
    default: break;
  }
  if (look == Look::Pressed) at = Point{at.x + 1, at.y + 1};
  const bool grayIdle = pictureGray_ && look == Look::Normal;
  if (!grayIdle && look != Look::Disabled) {
    canvas.DrawImage(at, *picture_);
    return;
  }
  // Every pixel that differs from the back colour turns grey: of its red channel
  // when idle, of its blue channel when disabled.
  const Color back = canvas.Resolve(backColor_);
  gfx::Image gray = *picture_;
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      const Color c = gray.At(x, y);
      if (c == back) continue;
      const auto v = static_cast<std::uint8_t>(look == Look::Disabled ? gfx::BlueOf(c) : gfx::RedOf(c));
      gray.Set(x, y, gfx::Rgb(v, v, v));
    }
  }
  canvas.DrawImage(at, gray);
}

Rect Abutton::PaintCaption(gfx::Canvas& canvas, Look look) {
  const int w = size_.width;
  const int h = size_.height;
  if (caption_.empty()) return Rect{};
  const gfx::Size extent = canvas.MeasureText(caption_, font_);
  Point at{RoundToInt((w - extent.width) / 2.0), RoundToInt((h - extent.height) / 2.0)};
  switch (captionAlignment_) {
    case 0: at.y = 5; break;
    case 1: at.x = 5; break;
    case 3: at.x = w - 5 - extent.width; break;
    case 4: at.y = h - 5 - extent.height; break;
    default: break;
  }
  if (look == Look::Pressed) at = Point{at.x + 1, at.y + 1};
  const Rect box{at.x, at.y, at.x + extent.width, at.y + extent.height};

  if (look == Look::Disabled) {
    // Style 7 shows disabled text flat; the others engrave it with a highlight copy.
    if (style_ != 7) canvas.DrawString(Point{at.x + 1, at.y + 1}, caption_, font_, Sys(gfx::sys::ButtonHighlight));
    canvas.DrawString(at, caption_, font_, Sys(gfx::sys::ButtonShadow));
    return box;
  }
  const Color state = look == Look::Pressed ? foreColorPressed_ : look == Look::Hover ? foreColorHover_ : foreColor_;
  switch (captionEffect_) {
    case 1: canvas.DrawString(Point{at.x - 1, at.y - 1}, caption_, font_, effectColor_); break;
    case 2: canvas.DrawString(Point{at.x + 1, at.y + 1}, caption_, font_, effectColor_); break;
    case 3:
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx != 0 || dy != 0) canvas.DrawString(Point{at.x + dx, at.y + dy}, caption_, font_, effectColor_);
        }
      }
      break;
    default: break;
  }
  if ((captionStyle_ == 1 || captionStyle_ == 2) && !box.IsEmpty()) {
    // The caption's own pixels take a gradient from ForeColor to the state colour,
    // one column (or row) at a time.
    const Color from = canvas.Resolve(foreColor_);
    const Color to = canvas.Resolve(state);
    const bool across = captionStyle_ == 1;
    const int n = across ? box.Width() : box.Height();
    for (int i = 0; i < n; ++i) {
      const Rect strip = across ? Rect{box.left + i, box.top, box.left + i + 1, box.bottom}
                                : Rect{box.left, box.top + i, box.right, box.top + i + 1};
      canvas.SetClip(gfx::Region::FromRect(strip));
      canvas.DrawString(at, caption_, font_, MixColor(from, to, n > 1 ? static_cast<double>(i) / (n - 1) : 0));
    }
    canvas.SetClip(std::nullopt);
  } else {
    canvas.DrawString(at, caption_, font_, state);
  }
  return box;
}

void Abutton::PaintOutline(gfx::Canvas& canvas, Look look, Color border) {
  const int w = size_.width;
  const int h = size_.height;
  if (shape_ != 0) {
    if (const std::optional<gfx::Region> region = ShapeRegion()) canvas.FrameRegion(*region, border);
    return;
  }
  canvas.FrameRect(Rect{0, 0, w, h}, border);
  const Rect inner{1, 1, w - 1, h - 1};
  const Color highlight = Sys(gfx::sys::ButtonHighlight);
  const Color shadow = Sys(gfx::sys::ButtonShadow);
  switch (style_) {
    case 1:
    case 2:
      if (look == Look::Pressed) {
        Bevel(canvas, w, h, 1, shadow, highlight);
      } else {
        Bevel(canvas, w, h, 1, highlight, shadow);
        if (style_ == 2) Bevel(canvas, w, h, 2, Sys(gfx::sys::Light3D), Sys(gfx::sys::ButtonShadow));
      }
      break;
    case 3:
      if (look == Look::Pressed) Bevel(canvas, w, h, 1, shadow, highlight);
      if (look == Look::Hover) Bevel(canvas, w, h, 1, highlight, shadow);
      break;
    case 4:
      if (look != Look::Pressed) canvas.FrameRect(inner, highlight);
      break;
    case 6: {
      const std::array<Color, 5>* lines = nullptr;
      if (look == Look::Hover) {
        lines = &kHoverLines6;
      } else if (look == Look::Normal && hasFocus_ && focusRect_) {
        lines = &kFocusLines6;
      }
      if (lines != nullptr) {
        const auto& c = *lines;
        canvas.DrawLine(Point{1, h - 2}, Point{w - 1, h - 2}, c[0]);
        canvas.DrawLine(Point{2, h - 3}, Point{w - 2, h - 3}, c[1]);
        canvas.DrawLine(Point{2, 2}, Point{w - 2, 2}, c[2]);
        canvas.DrawLine(Point{1, 1}, Point{w - 1, 1}, c[3]);
        canvas.DrawLine(Point{1, 2}, Point{1, h - 2}, c[4]);
        canvas.DrawLine(Point{w - 2, 2}, Point{w - 2, h - 2}, c[4]);
      }
      break;
    }
    case 7:
      // The inner line is the whole focus indication of this style.
      canvas.FrameRect(inner, look == Look::Pressed                ? kInnerPressed7
                              : focusRect_ && hasFocus_ ? kInnerFocus7
                                                                   : gfx::colors::White);
      break;
    default:
      break;
  }
}

void Abutton::PaintFocus(gfx::Canvas& canvas, const Rect& captionBox) {
  const int w = size_.width;
  const int h = size_.height;
  if (style_ == 6 || style_ == 7) return;
  if (style_ == 4) {
    if (!captionBox.IsEmpty()) {
      canvas.FrameRegion(gfx::Region::FromRoundRect(captionBox.Inflated(3, 2), 6, 6), kFocusRound4);
    }
    return;
  }
  const Rect focus{4, 4, w - 4, h - 4};
  canvas.FrameRect(focus, kFocusLine);
  const Color line = canvas.Resolve(kFocusLine);
  for (int y = focus.top; y < focus.bottom; y += 2) {
    for (int x = focus.left; x < focus.right; x += 2) {
      if (canvas.GetPixel(Point{x, y}) == line) canvas.SetPixel(Point{x, y}, gfx::colors::Black);
    }
  }
}

void Abutton::PaintDropDown(gfx::Canvas& canvas) {
  const int x0 = dropDown_ == 1 ? 2 : size_.width - 21;
  const int cy = size_.height / 2;
  for (int y0 : {cy - 5, cy}) {
    for (int t = 0; t < 2; ++t) {
      canvas.DrawLine(Point{x0, y0 + t}, Point{x0 + 4, y0 + 4 + t}, gfx::colors::Black);
      canvas.DrawLine(Point{x0 + 4, y0 + 4 + t}, Point{x0 + 9, y0 - 1 + t}, gfx::colors::Black);
    }
  }
}

}  // namespace controls
