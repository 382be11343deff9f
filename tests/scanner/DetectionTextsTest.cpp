// The texts of a detection's result row.
#include "scanner/engine/DetectionTexts.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeSystem.h"

namespace scanner {
namespace {

// Pins down the size and time texts of a result row by comparing whole strings. Sizes run as a
// table of byte counts, one test for each pair, while times use a fake system whose locale is
// switched halfway.
struct SizeCase {
  uint64_t bytes;
  const char* text;
};

class SizeTextTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTest, KilobytesToTheNearestHundredthHalvesUp) {
  EXPECT_EQ(SizeText(GetParam().bytes), GetParam().text) << GetParam().bytes;
}

// The hundredths are bytes × 100 / 1024, rounded: 1029 gives 100.49, so 1 KB, and 1030 gives
// 100.59, so 1.01 KB. 128 gives exactly 12.5 and goes up to 0.13. Trailing zeros are dropped, and
// the last two sizes do not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeTextTest,
                         ::testing::Values(SizeCase{1536, "1.5 KB"}, SizeCase{10, "0.01 KB"}, SizeCase{4, "0 KB"},
                                           SizeCase{0, "0 KB"}, SizeCase{5, "0 KB"}, SizeCase{6, "0.01 KB"},
                                           SizeCase{3072, "3 KB"}, SizeCase{23000, "22.46 KB"},
                                           // 0.005 KB exactly (5.12 bytes × 100): halves go up.
                                           SizeCase{1029, "1 KB"}, SizeCase{1030, "1.01 KB"}, SizeCase{128, "0.13 KB"},
                                           SizeCase{1023, "1 KB"}, SizeCase{5368709120ull, "5242880 KB"},
                                           SizeCase{5368709120ull + 10, "5242880.01 KB"}));

TEST(DetectionTextsTest, DetectionTimeUsesTheLocalesDayNameAndSeparator) {
  platform::fake::FakeSystem system;
  // The weekday is not among the six numbers passed, so it has to be worked out from the date.
  EXPECT_EQ(DetectionTimeText(system, {2024, 1, 15, 9, 5, 7}), "周一, 15/01/2024 09:05:07");
  EXPECT_EQ(DetectionTimeText(system, {2026, 12, 13, 23, 59, 0}), "周日, 13/12/2026 23:59:00");
  system.SetLocale(platform::fake::FakeLocale::Iso);
  EXPECT_EQ(DetectionTimeText(system, {2024, 2, 29, 0, 0, 0}), "Thu, 29/02/2024 00:00:00");
}

}  // namespace
}  // namespace scanner
