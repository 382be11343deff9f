// The fake clock and program folder that tests set.
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/fake/FakeSystem.h"

namespace platform::fake {
namespace {

using base::DateTime;

// Sets the fake clock and application folder and reads them back. Time stands still between calls,
// and Today follows the clock's date without its time of day. A new FakeSystem serves each test
// and each row of the table, so no state carries over.
TEST(FakeSystemTest, ClockStandsStillUntilMoved) {
  FakeSystem system;
  const DateTime start = system.Now();
  EXPECT_EQ(system.Now(), start);
  system.SetNow({2024, 2, 29, 23, 59, 59});
  EXPECT_EQ(system.Now(), (DateTime{2024, 2, 29, 23, 59, 59}));
  EXPECT_EQ(Today(system), base::ToOleDate({2024, 2, 29}));
}

TEST(FakeSystemTest, AdvanceCrossesDaysMonthsAndYears) {
  struct Case {
    DateTime from;
    int64_t seconds;
    DateTime to;
  };
  // Crossing a year with 366 * 86400 seconds works because 15 January 2024 to 15 January 2025
  // contains 29 February 2024.
  const Case cases[] = {
      {{2024, 2, 28, 23, 59, 59}, 1, {2024, 2, 29, 0, 0, 0}},
      {{2023, 2, 28, 23, 59, 59}, 1, {2023, 3, 1, 0, 0, 0}},
      {{2023, 12, 31, 23, 59, 59}, 1, {2024, 1, 1, 0, 0, 0}},
      {{2024, 3, 1, 0, 0, 0}, -1, {2024, 2, 29, 23, 59, 59}},
      {{2024, 1, 15, 9, 30, 0}, 366 * 86400, {2025, 1, 15, 9, 30, 0}},
      {{2000, 1, 1, 0, 0, 0}, -86400, {1999, 12, 31, 0, 0, 0}},
      {{2024, 1, 15, 9, 30, 0}, 100, {2024, 1, 15, 9, 31, 40}},
  };
  for (const Case& c : cases) {
    FakeSystem system;
    system.SetNow(c.from);
    system.Advance(c.seconds);
    EXPECT_EQ(system.Now(), c.to) << c.from.year << "-" << c.from.month << "-" << c.from.day << " + " << c.seconds;
  }
}

// A drive's root keeps its separator, since on Windows D: alone means the current folder of that
// drive.
TEST(FakeSystemTest, ApplicationFolderKeepsOnlyADrivesOwnSeparator) {
  FakeSystem system;
  system.SetApplicationFolder("D:\\App\\\\");
  EXPECT_EQ(system.ApplicationFolder(), "D:\\App");
  system.SetApplicationFolder("D:\\");
  EXPECT_EQ(system.ApplicationFolder(), "D:\\");
  system.SetApplicationFolder("E:/Tools/");
  EXPECT_EQ(system.ApplicationFolder(), "E:/Tools");
}

}  // namespace
}  // namespace platform::fake
