// Colour arithmetic the custom controls draw with.
#pragma once

#include "gfx/Color.h"

namespace controls {

/// Moves each channel c of `c` towards white: a + c × (255 − a) div 255, capped
/// at 255. `amount` outside 0..255 is clamped. LightenColor(c, 0) = c (top byte
/// cleared); LightenColor(c, 255) = white.
gfx::Color LightenColor(gfx::Color c, int amount);

/// Each channel round(w × c1 / 255 + c2 × (255 − w) / 255) of the two colours,
/// resolved through `colors` first; `weight` outside 0..255 is clamped.
gfx::Color BlendColor(gfx::Color c1, gfx::Color c2, int weight, const gfx::SystemColors& colors);

/// A whole number rounded as the runtime rounds when it stores a Long: halves to
/// even; out-of-range values are clamped to the 32-bit range.
int RoundToInt(double value);

}  // namespace controls
