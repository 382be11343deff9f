// Colour values, the system-colour rule and the classic table.
#include "gfx/Color.h"

#include <gtest/gtest.h>

namespace gfx {
namespace {

TEST(ColorTest, ChannelsFollowTheBgrLayout) {
  constexpr Color c = 12937777;  // RGB 49, 106, 197
  EXPECT_EQ(RedOf(c), 49);
  EXPECT_EQ(GreenOf(c), 106);
  EXPECT_EQ(BlueOf(c), 197);
  EXPECT_EQ(Rgb(49, 106, 197), c);
  EXPECT_EQ(Rgb(255, 0, 0), colors::Red);
  EXPECT_EQ(Rgb(0, 0, 255), colors::Blue);
}

TEST(ColorTest, TopBitNamesASystemColourResolvedThroughTheTable) {
  const SystemColors& table = ClassicSystemColors();
  const Color face = SystemColor(sys::ButtonFace);
  EXPECT_TRUE(IsSystemColor(face));
  EXPECT_EQ(face, 0x8000000Fu);
  EXPECT_EQ(SystemColorIndex(face), 15);
  EXPECT_EQ(table.Resolve(face), Rgb(212, 208, 200));
  EXPECT_EQ(table.Resolve(SystemColor(sys::Highlight)), Rgb(10, 36, 106));
  EXPECT_EQ(table.Resolve(SystemColor(sys::ButtonShadow)), Rgb(128, 128, 128));
  EXPECT_EQ(table.Resolve(SystemColor(sys::Window)), colors::White);
}

TEST(ColorTest, RgbValuesPassUnchangedWithTheirTopByteCleared) {
  const SystemColors& table = ClassicSystemColors();
  EXPECT_EQ(table.Resolve(12937777), 12937777u);
  EXPECT_EQ(table.Resolve(0x01123456), 0x123456u);
  EXPECT_FALSE(IsSystemColor(0x7FFFFFFF));
}

TEST(ColorTest, UnknownSystemIndexIsBlack) {
  const SystemColors& table = ClassicSystemColors();
  EXPECT_EQ(table.Resolve(SystemColor(31)), colors::Black);
  EXPECT_EQ(table.Resolve(SystemColor(0x7FFFFFFF)), colors::Black);
}

TEST(ColorTest, PlatformTableAnswersEveryIndexItHolds) {
  const SystemColors& table = PlatformSystemColors();
  for (int i = 0; i < sys::Count; ++i) EXPECT_EQ(table.Resolve(SystemColor(i)) & 0xFF000000u, 0u) << i;
#ifndef _WIN32
  EXPECT_EQ(&table, &ClassicSystemColors());
#endif
}

}  // namespace
}  // namespace gfx
