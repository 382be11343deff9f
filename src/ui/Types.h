// Value types of the UI model: colours, fonts and geometry (shared with gfx), and
// the small enumerations that several controls use.
#pragma once

#include <cmath>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"

namespace ui {

using gfx::Color;
using gfx::Font;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

/// The face every form of the program uses for its texts: 宋体 9 point, GB2312.
inline Font DefaultFont() {
  Font f;
  f.face = "宋体";
  f.points = 9;
  f.charset = gfx::charset::Gb2312;
  return f;
}

/// Pixels at 96 dots per inch: 15 twips (1/1440 inch) to a pixel.
inline constexpr int kTwipsPerPixel = 15;
/// Twips to whole pixels, halves away from zero.
inline int TwipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

enum class Alignment { Left, Right, Center };
enum class MousePointer { Default, Arrow, Hand, Hourglass };
enum class BackStyle { Transparent, Opaque };
enum class BorderStyle { None, FixedSingle };

/// The window border of a form.
enum class FormBorder { None, FixedSingle, Sizable, FixedDialog, FixedToolWindow, SizableToolWindow };
/// Where a form first appears.
enum class StartUpPosition { Manual, CenterScreen, WindowsDefault };

}  // namespace ui
