// Colour arithmetic and the runtime's rounding.
#include "controls/ColorMath.h"

#include <gtest/gtest.h>

#include <limits>

namespace controls {
namespace {

using gfx::Rgb;

struct LightenCase {
  gfx::Color c;
  int amount;
  gfx::Color expected;
};

class LightenColorTest : public ::testing::TestWithParam<LightenCase> {};

TEST_P(LightenColorTest, MovesEachChannelTowardsWhite) {
  EXPECT_EQ(LightenColor(GetParam().c, GetParam().amount), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LightenColorTest,
    ::testing::Values(LightenCase{12937777, 150, Rgb(170, 193, 231)}, LightenCase{12937777, 0, 12937777},
                      LightenCase{12937777, 255, gfx::colors::White}, LightenCase{0, 100, Rgb(100, 100, 100)},
                      LightenCase{Rgb(255, 0, 10), 1, Rgb(255, 1, 10)}, LightenCase{12937777, 300, gfx::colors::White},
                      LightenCase{12937777, -5, 12937777}));

TEST(BlendColorTest, WeightsTheFirstColourAgainstTheSecond) {
  const auto& table = gfx::ClassicSystemColors();
  EXPECT_EQ(BlendColor(12937777, gfx::colors::Black, 100, table), Rgb(19, 42, 77));
  EXPECT_EQ(BlendColor(12937777, gfx::colors::Black, 255, table), 12937777u);
  EXPECT_EQ(BlendColor(12937777, gfx::colors::Black, 0, table), gfx::colors::Black);
  EXPECT_EQ(BlendColor(gfx::colors::Black, gfx::colors::White, 128, table), Rgb(127, 127, 127));
  // System colours are resolved first.
  EXPECT_EQ(BlendColor(gfx::SystemColor(gfx::sys::ButtonFace), gfx::colors::White, 255, table), Rgb(212, 208, 200));
}

TEST(RoundToIntTest, HalvesGoToEvenAndRangeIsClamped) {
  EXPECT_EQ(RoundToInt(2.5), 2);
  EXPECT_EQ(RoundToInt(3.5), 4);
  EXPECT_EQ(RoundToInt(-2.5), -2);
  EXPECT_EQ(RoundToInt(144.857), 145);
  EXPECT_EQ(RoundToInt(1e20), std::numeric_limits<int>::max());
  EXPECT_EQ(RoundToInt(-1e20), std::numeric_limits<int>::min());
  EXPECT_EQ(RoundToInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace controls
