// A font description as the controls store it: face, size in points, style.
#pragma once

#include <cmath>
#include <string>

namespace gfx {

/// Character sets in the Windows numbering; only the two the program stores.
namespace charset {
inline constexpr int Default = 1;
inline constexpr int Gb2312 = 134;
}  // namespace charset

struct Font {
  std::string face = "MS Sans Serif";
  double points = 8.25;
  int charset = charset::Default;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;

  /// The em height in pixels at 96 dots per inch (9 points give 12 pixels).
  int PixelHeight() const { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace gfx
