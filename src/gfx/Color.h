// Colours as 0x00BBGGRR values, and the rule that a value with the top bit set
// names a system colour that is looked up when the colour is used.
#pragma once

#include <cstdint>

namespace gfx {

/// 0x00BBGGRR, or kSystemColorBit | index for system colour `index`.
using Color = std::uint32_t;

inline constexpr Color kSystemColorBit = 0x80000000u;

constexpr Color Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Color{red} | (Color{green} << 8) | (Color{blue} << 16);
}
constexpr int RedOf(Color c) { return static_cast<int>(c & 0xFFu); }
constexpr int GreenOf(Color c) { return static_cast<int>((c >> 8) & 0xFFu); }
constexpr int BlueOf(Color c) { return static_cast<int>((c >> 16) & 0xFFu); }

constexpr bool IsSystemColor(Color c) { return (c & kSystemColorBit) != 0; }
constexpr Color SystemColor(int index) { return kSystemColorBit | static_cast<Color>(index); }
constexpr int SystemColorIndex(Color c) { return static_cast<int>(c & ~kSystemColorBit); }

/// Indexes of the system colours the program uses (the Windows numbering).
namespace sys {
inline constexpr int ScrollBar = 0;
inline constexpr int Desktop = 1;
inline constexpr int ActiveCaption = 2;
inline constexpr int InactiveCaption = 3;
inline constexpr int Menu = 4;
inline constexpr int Window = 5;
inline constexpr int WindowFrame = 6;
inline constexpr int MenuText = 7;
inline constexpr int WindowText = 8;
inline constexpr int CaptionText = 9;
inline constexpr int ActiveBorder = 10;
inline constexpr int InactiveBorder = 11;
inline constexpr int AppWorkspace = 12;
inline constexpr int Highlight = 13;
inline constexpr int HighlightText = 14;
inline constexpr int ButtonFace = 15;
inline constexpr int ButtonShadow = 16;
inline constexpr int GrayText = 17;
inline constexpr int ButtonText = 18;
inline constexpr int InactiveCaptionText = 19;
inline constexpr int ButtonHighlight = 20;
inline constexpr int DarkShadow3D = 21;
inline constexpr int Light3D = 22;
inline constexpr int InfoText = 23;
inline constexpr int InfoBackground = 24;
inline constexpr int HotLight = 26;
inline constexpr int GradientActiveCaption = 27;
inline constexpr int GradientInactiveCaption = 28;
inline constexpr int MenuHighlight = 29;
inline constexpr int MenuBar = 30;
inline constexpr int Count = 31;
}  // namespace sys

/// Named RGB values that several drawings share.
namespace colors {
inline constexpr Color Black = 0x000000;
inline constexpr Color White = 0xFFFFFF;
inline constexpr Color Red = 0x0000FF;
inline constexpr Color Green = 0x00FF00;
inline constexpr Color Blue = 0xFF0000;
inline constexpr Color Silver = 12632256;  // RGB 192, 192, 192
}  // namespace colors

/// A table of system colours. Which table is in force is the platform's business:
/// the live values on Windows, the classic defaults elsewhere.
class SystemColors {
 public:
  virtual ~SystemColors() = default;

  /// The RGB value of system colour `index`; an index the table does not hold
  /// gives black, as the system's own lookup does.
  virtual Color Lookup(int index) const = 0;

  /// An RGB value unchanged (top byte cleared), or the RGB value of the system
  /// colour that `c` names. Never fails.
  Color Resolve(Color c) const {
    return IsSystemColor(c) ? (Lookup(SystemColorIndex(c)) & 0xFFFFFFu) : (c & 0xFFFFFFu);
  }
};

/// The classic Windows defaults, the same on every platform (tests use it).
const SystemColors& ClassicSystemColors();

/// The platform's table: the values the system reports on Windows (read at each
/// lookup, so a changed colour scheme shows at the next repaint); the classic
/// defaults elsewhere.
const SystemColors& PlatformSystemColors();

}  // namespace gfx
