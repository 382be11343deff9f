// The progress bar's value mapping, properties and painting.
#include "controls/ProgressBar.h"

#include <algorithm>
#include <string>

#include "controls/ColorMath.h"

namespace controls {
namespace {

constexpr gfx::Color kFrameShadow = 12500670;  // RGB 190, 190, 190
constexpr gfx::Color kFrameLight = 15724527;   // RGB 239, 239, 239
constexpr gfx::Color kFrameOuter = 6842472;    // RGB 104, 104, 104
constexpr gfx::Color kCorner1 = 10922924;      // RGB 172, 171, 166
constexpr gfx::Color kCorner2 = 10988460;      // RGB 172, 171, 167
constexpr gfx::Color kCorner3 = 8224383;       // RGB 127, 126, 125
constexpr gfx::Color kCorner4 = 7829367;       // RGB 119, 119, 119

const gfx::Color kDefaultColor = gfx::SystemColor(gfx::sys::Highlight);

}  // namespace

ProgressBar::ProgressBar(Host& host, const gfx::SystemColors& colors)
    : host_(&host), colors_(&colors), color_(colors.Resolve(kDefaultColor)), color2_(colors.Resolve(kDefaultColor)) {
  Repaint();
}

int ProgressBar::PercentOf(int v, int max, int min) { return RoundToInt(static_cast<double>(v) * 100.0 / max + min); }

int ProgressBar::Value() const {
  const double d = min_ > 0 ? min_ : 1;
  return RoundToInt(percent_ / 100.0 * max_ / d);
}

void ProgressBar::SetValue(int v) {
  if (max_ == 0) return;
  percent_ = PercentOf(v, max_, min_);
  Repaint();
}

int ProgressBar::Value2() const {
  const double d = min_ > 0 ? min_ : 1;
  return RoundToInt(percent2_ / 100.0 * max_ / d);
}

void ProgressBar::SetValue2(int v) {
  if (max_ == 0) return;
  percent2_ = PercentOf(v, max_, min_);
  Repaint();
}

void ProgressBar::SetColor(gfx::Color c) {
  color_ = colors_->Resolve(c);
  Repaint();
}

void ProgressBar::SetColor2(gfx::Color c) {
  color2_ = colors_->Resolve(c);
  Repaint();
}

void ProgressBar::SetStyle(int style) {
  style_ = style;
  Repaint();
}

void ProgressBar::SetOrientation(int orientation) {
  orientation_ = orientation;
  Repaint();
}

void ProgressBar::SetShowText(bool show) {
  showText_ = show;
  Repaint();
}

void ProgressBar::SetMetalValue(bool metal) {
  metalValue_ = metal;
  Repaint();
}

void ProgressBar::SetFont(const gfx::Font& font) {
  font_ = font;
  Repaint();
}

void ProgressBar::SetImage(std::optional<gfx::Image> image) {
  image_ = std::move(image);
  Repaint();
}

void ProgressBar::Resize(gfx::Size size) {
  size_ = size;
  Repaint();
}

void ProgressBar::Repaint() {
  // The cap belongs to the repaint, so a value above Max reads back as Max at once.
  if (percent_ > 100) percent_ = 100;
  host_->Invalidate();
}

void ProgressBar::DrawLine(gfx::Canvas& canvas, int x, int y, int x2, int y2, gfx::Color c) {
  canvas.DrawLine(gfx::Point{x, y}, gfx::Point{x2, y2}, canvas.Resolve(c));
}

void ProgressBar::DrawGradient(gfx::Canvas& canvas, gfx::Color endColor, gfx::Color startColor, int x, int y, int x2,
                               int y2, bool vertical) {
  const gfx::Color end = canvas.Resolve(endColor);
  const gfx::Color start = canvas.Resolve(startColor);
  const int n = vertical ? x2 : y2;
  auto line = [&](int i, gfx::Color c) {
    if (vertical) {
      DrawLine(canvas, x + i, y, x + i, y2, c);
    } else {
      DrawLine(canvas, x, y + i, x2, y + i, c);
    }
  };
  if (n == 0) {
    line(0, end);
    return;
  }
  const float stepR = static_cast<float>(gfx::RedOf(start) - gfx::RedOf(end)) / static_cast<float>(n);
  const float stepG = static_cast<float>(gfx::GreenOf(start) - gfx::GreenOf(end)) / static_cast<float>(n);
  const float stepB = static_cast<float>(gfx::BlueOf(start) - gfx::BlueOf(end)) / static_cast<float>(n);
  auto channel = [](int base, int i, float step) {
    return static_cast<std::uint8_t>(std::clamp(RoundToInt(base + static_cast<double>(i) * step), 0, 255));
  };
  for (int i = 0; i <= n; ++i) {
    line(i, gfx::Rgb(channel(gfx::RedOf(end), i, stepR), channel(gfx::GreenOf(end), i, stepG),
                     channel(gfx::BlueOf(end), i, stepB)));
  }
}

int ProgressBar::Filled(int w, int divisor) const { return RoundToInt(static_cast<double>(w) * percent_ / divisor); }

void ProgressBar::Paint(gfx::Canvas& canvas) {
  if (percent_ > 100) percent_ = 100;
  const int w = size_.width;
  const int h = size_.height;
  if (w <= 0 || h <= 0) return;
  canvas.FillRect(gfx::Rect{0, 0, w, h}, style_ == 6 ? gfx::colors::Black : gfx::colors::White);
  if (style_ >= 0 && style_ <= 2) {
    PaintSegmented(canvas, w, h);
  } else {
    PaintOtherStyle(canvas, w, h);
  }
  if (showText_) PaintText(canvas, w, h);
}

void ProgressBar::PaintSegmented(gfx::Canvas& canvas, int w, int h) {
  const int pitch = style_ == 0 ? 8 : 2;
  if (orientation_ != 0) {
    PaintSegmentedVertical(canvas, w, h, pitch);
    PaintFrame(canvas, w, h);
    return;
  }
  // The fraction is taken of 98, not 100, so a full bar reaches past the frame
  // and the snapped body still ends just inside it.
  double f = percent_ / 98.0;
  if (f < 0) f = 0;
  const int left = 3;
  int right = RoundToInt(left + (w - left) * f);
  right -= (right - left) % pitch;
  if (right < left) right = left;

  const gfx::Color light = LightenColor(color_, 150);
  if (style_ == 2) {
    for (int i = 0; i < 3; ++i) {
      const int x = RoundToInt(right + i * 12 - (100 - percent_) / 100.0 * 45);
      DrawGradient(canvas, LightenColor(color_, 220 - 40 * i), LightenColor(color_, 200 - 40 * i), x, 3, 9, h - 2,
                   true);
    }
  } else {
    if (right <= 14) right = 12;
    const gfx::Rect body{4, 8, w < right + 4 ? right - 4 : right, h - 8};
    DrawGradient(canvas, light, color_, 4, 3, body.right, 6, false);
    canvas.FillRect(body, color_);
    DrawGradient(canvas, color_, light, 4, h - 10, body.right, 6, false);
  }
  if (style_ == 0) {
    for (int x0 = left + 6; x0 <= right; x0 += pitch) {
      canvas.FillRect(gfx::Rect{x0 + 1, 0, x0 + 3, h}, gfx::colors::White);
    }
  }
  PaintFrame(canvas, w, h);
}

void ProgressBar::PaintSegmentedVertical(gfx::Canvas& canvas, int w, int h, int pitch) {
  double f = percent_ / 98.0;
  if (f < 0) f = 0;
  int top = RoundToInt(h * (1 - f));
  top += (h - top) % pitch;
  if (top > h) top = h;
  const gfx::Color light = LightenColor(color_, 150);
  if (style_ == 2) {
    for (int i = 0; i < 3; ++i) {
      DrawGradient(canvas, LightenColor(color_, 220 - 40 * i), LightenColor(color_, 200 - 40 * i), w - 2, top + 12 * i,
                   2, 9, false);
    }
    return;
  }
  DrawGradient(canvas, light, color_, 4, top, 4, h, true);
  DrawGradient(canvas, color_, light, w - 8, top, 4, h, true);
  canvas.FillRect(gfx::Rect{9, top, w - 8, h}, color_);
  if (style_ == 0) {
    for (int y = h; y >= top + 6; y -= 8) canvas.FillRect(gfx::Rect{0, y - 2, w, y}, gfx::colors::White);
  }
}

void ProgressBar::PaintFrame(gfx::Canvas& canvas, int w, int h) {
  DrawLine(canvas, 2, 1, w - 2, 1, kFrameShadow);
  DrawLine(canvas, 2, h - 2, w - 2, h - 2, kFrameLight);
  DrawLine(canvas, 1, 2, 1, h - 2, kFrameShadow);
  DrawLine(canvas, 2, 2, 2, h - 2, kFrameLight);
  DrawLine(canvas, 2, 2, w - 2, 2, kFrameLight);
  DrawLine(canvas, w - 2, 2, w - 2, h - 2, kFrameLight);
  canvas.FrameRect(gfx::Rect{0, 0, w, h}, kFrameOuter);

  struct CornerPixel {
    int x, y;
    gfx::Color c;
  };
  const CornerPixel corners[] = {
      {0, 0, gfx::colors::White},
      {0, h - 1, gfx::colors::White},
      {w - 1, 0, gfx::colors::White},
      {w - 1, h - 1, gfx::colors::White},
      {0, 1, kCorner1},
      {1, h - 1, kCorner1},
      {1, 0, kCorner2},
      {0, h - 2, kCorner2},
      {0, 2, kCorner3},
      {2, 0, kCorner3},
      {2, h - 1, kCorner3},
      {0, h - 3, kCorner3},
      {w - 1, 2, kCorner3},
      {w - 1, h - 3, kCorner3},
      {w - 3, h - 1, kCorner3},
      {1, 1, kCorner4},
      {1, h - 2, kCorner4},
      {w - 2, h - 2, kCorner4},
      {2, 2, kFrameShadow},
      {w - 1, 1, kFrameShadow},
      {w - 2, 2, kFrameShadow},
      {w - 1, h - 2, kFrameShadow},
      {w - 2, h - 1, kFrameShadow},
      {w - 2, 1, kFrameOuter},
  };
  for (const CornerPixel& p : corners) canvas.SetPixel(gfx::Point{p.x, p.y}, p.c);
}

void ProgressBar::PaintOtherStyle(gfx::Canvas& canvas, int w, int h) {
  const gfx::Rect all{0, 0, w, h};
  const gfx::Color black = gfx::colors::Black;
  switch (style_) {
    case 3:
      canvas.FrameRect(all, LightenColor(color_, 100));
      canvas.FillRect(gfx::Rect{1, 1, Filled(w, 100), h - 1}, LightenColor(color_, 180));
      break;
    case 4:
      canvas.DrawEdge(all, gfx::EdgeStyle::Etched);
      DrawGradient(canvas, LightenColor(color_, 140), LightenColor(color_, 200), 2, 2,
                   RoundToInt((w - 4) * percent_ / 100.0), h - 2, true);
      break;
    case 5: {
      canvas.FrameRect(all, LightenColor(color_, 10));
      DrawGradient(canvas, color_, LightenColor(color_, 100), 1, 2, w - 1, h - 5, false);
      const int x = Filled(w, 101);
      DrawGradient(canvas, LightenColor(color_, 250), color_, 3, 2, x, h - 5, false);
      DrawLine(canvas, x, 1, x, h - 1, LightenColor(color_, 25));
      break;
    }
    case 6:
      canvas.FrameRect(all, BlendColor(color_, black, 200, *colors_));
      DrawGradient(canvas, black, LightenColor(BlendColor(color_, black, 100, *colors_), 10), 2, 2,
                   RoundToInt((w - 5) * percent_ / 100.0), h - 2, true);
      break;
    case 7:
      canvas.DrawEdge(all, gfx::EdgeStyle::Bump);
      if (brushStyle_ >= 0 && brushStyle_ <= 5) {
        canvas.FillHatch(gfx::Rect{2, 2, Filled(w, 101), h - 2}, static_cast<gfx::HatchStyle>(brushStyle_), color_,
                         LightenColor(color_, 140));
      }
      break;
    case 8:
      canvas.DrawEdge(all, gfx::EdgeStyle::Sunken);
      if (image_) canvas.FillPattern(gfx::Rect{2, 2, 2 + Filled(w, 101), 2 + h - 4}, *image_);
      break;
    case 9: {
      const int half = h / 2;
      DrawGradient(canvas, gfx::colors::White, gfx::colors::Silver, 0, 0, w, half - 1, false);
      canvas.FillRect(gfx::Rect{0, half, w, h}, gfx::colors::Silver);
      const int upper = 2 + RoundToInt((w - 4) * percent_ / 100.0);
      if (metalValue_) {
        const int lower = 2 + RoundToInt((w - 4) * percent2_ / 100.0);
        DrawGradient(canvas, LightenColor(color2_, 170), color2_, 2, half, lower, h - 3 - half, false);
        DrawGradient(canvas, LightenColor(color_, 150), BlendColor(color_, black, 200, *colors_), 2, 2, upper, half - 3,
                     false);
      } else {
        DrawGradient(canvas, LightenColor(color_, 150), BlendColor(color_, black, 180, *colors_), 2, 2, upper, half - 3,
                     false);
        DrawGradient(canvas, BlendColor(color_, black, 190, *colors_), color_, 2, half, upper, h - 3 - half, false);
      }
      PaintFrame(canvas, w, h);
      break;
    }
    default: break;
  }
}

void ProgressBar::PaintText(gfx::Canvas& canvas, int w, int h) {
  const std::string text = style_ == 2 ? "Searching.." : "";
  if (text.empty()) return;
  const gfx::Size extent = canvas.MeasureText(text, font_);
  const gfx::Point at{RoundToInt(w / 2.0 - extent.width / 2.0), RoundToInt(h / 2.0 - extent.height / 2.0)};
  canvas.DrawString(at, text, font_, style_ == 6 ? gfx::colors::Silver : gfx::colors::Black);
  if (style_ == 6 || style_ == 9) {
    canvas.SetClip(gfx::Region::FromRect(gfx::Rect{0, 0, Filled(w, 100), h}));
    canvas.DrawString(at, text, font_, style_ == 6 ? LightenColor(color_, 80) : gfx::colors::White);
    canvas.SetClip(std::nullopt);
  }
}

void ProgressBar::WriteProperties(PropertyBag& bag) const {
  bag.Write("Font", font_, gfx::Font{});
  bag.Write("BrushStyle", brushStyle_, 4);
  bag.Write("Color", color_, kDefaultColor);
  bag.Write("Color2", color2_, kDefaultColor);
  bag.Write("Image", image_.value_or(gfx::Image{}), gfx::Image{});
  bag.Write("Max", max_, 100);
  bag.Write("Min", min_, 0);
  bag.Write("Orientation", orientation_, 0);
  bag.Write("Style", style_, 0);
  bag.Write("ShowText", showText_, false);
  bag.Write("Value", percent_, 0);
  bag.Write("Value2", percent2_, 0);
  bag.Write("MetalValue", metalValue_, false);
}

void ProgressBar::ReadProperties(const PropertyBag& bag) {
  SetFont(bag.Read("Font", gfx::Font{}));
  brushStyle_ = bag.Read("BrushStyle", 4);
  SetColor(bag.Read("Color", kDefaultColor));
  SetColor2(bag.Read("Color2", kDefaultColor));
  gfx::Image image = bag.Read("Image", gfx::Image{});
  image_ = image.IsEmpty() ? std::nullopt : std::optional<gfx::Image>(std::move(image));
  SetMax(bag.Read("Max", 100));
  SetMin(bag.Read("Min", 0));
  SetOrientation(bag.Read("Orientation", 0));
  SetStyle(bag.Read("Style", 0));
  SetShowText(bag.Read("ShowText", false));
  SetValue(bag.Read("Value", 0));
  SetValue2(bag.Read("Value2", 0));
  metalValue_ = bag.Read("MetalValue", false);
}

}  // namespace controls
