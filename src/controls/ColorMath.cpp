// Colour arithmetic the custom controls draw with.
#include "controls/ColorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace controls {

gfx::Color LightenColor(gfx::Color c, int amount) {
  const int a = std::clamp(amount, 0, 255);
  auto channel = [a](int v) { return static_cast<std::uint8_t>(std::min(255, a + (v * (255 - a)) / 255)); };
  return gfx::Rgb(channel(gfx::RedOf(c)), channel(gfx::GreenOf(c)), channel(gfx::BlueOf(c)));
}

gfx::Color BlendColor(gfx::Color c1, gfx::Color c2, int weight, const gfx::SystemColors& colors) {
  const int w = std::clamp(weight, 0, 255);
  c1 = colors.Resolve(c1);
  c2 = colors.Resolve(c2);
  // num / 255 never ends in exactly one half (255 is odd), so nearest is exact.
  auto channel = [w](int a, int b) {
    const int num = w * a + b * (255 - w);
    return static_cast<std::uint8_t>((2 * num + 255) / 510);
  };
  return gfx::Rgb(channel(gfx::RedOf(c1), gfx::RedOf(c2)), channel(gfx::GreenOf(c1), gfx::GreenOf(c2)),
                  channel(gfx::BlueOf(c1), gfx::BlueOf(c2)));
}

int RoundToInt(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::nearbyint(value);
  if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

}  // namespace controls
