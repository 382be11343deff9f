// The program's pictures, drawn in code: the shield emblem (window, tray and file
// icon), the splash banner, and the threat mark of the lists.
#pragma once

#include "gfx/Image.h"
#include "ui/Icon.h"

namespace views::art {

/// The colour that icons leave transparent (magenta; never used in a picture).
inline constexpr gfx::Color kTransparent = gfx::Rgb(255, 0, 255);
/// The blue of the program's title bands.
inline constexpr gfx::Color kBandBlue = gfx::Rgb(24, 62, 138);
/// The light blue of the main window's navigation column.
inline constexpr gfx::Color kNavBlue = gfx::Rgb(226, 236, 250);

/// The shield emblem, `size` × `size` pixels (16 and up), on kTransparent.
gfx::Image Emblem(int size);
/// The emblem as an icon (windows, tray).
ui::Icon EmblemIcon(int size = 32);
/// The same shield in red with a white exclamation mark: protection is off.
gfx::Image WarningEmblem(int size);
ui::Icon WarningEmblemIcon(int size = 32);
/// The splash window's background: a kBandBlue band of `bandHeight` pixels with a
/// thin accent line below it, rings at the band's right, white beneath, a dark frame.
gfx::Image SplashBackground(int width, int height, int bandHeight);
/// A 16 × 16 threat mark (red diamond with a white bar) on kTransparent.
gfx::Image ThreatGlyph();

}  // namespace views::art
