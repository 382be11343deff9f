// The program's icon as a Windows .ico file, built from the emblem drawn in code.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/Image.h"

namespace app {

/// An .ico file holding `images` (each at most 256 × 256) as 32-bit pixels with an
/// AND mask; pixels equal to `transparent` are left out (alpha 0, mask bit set).
std::vector<uint8_t> EncodeIconFile(const std::vector<gfx::Image>& images, gfx::Color transparent);
/// The program's icon file: the emblem at 16, 32 and 48 pixels.
std::vector<uint8_t> ProgramIconFile();

}  // namespace app
