// Date serials: days since 30 December 1899.
#include "base/OleDate.h"

#include <gtest/gtest.h>

namespace {

// Serials and calendar values are checked against each other in both directions, then the edges:
// rounding to seconds, clamping of wild input, and the weekday, where Sunday is 0.
struct DateCase {
  double serial;
  base::DateTime when;
};

TEST(OleDate, KnownSerials) {
  // The time of day counts forward even before day zero: -1.25 is day -1, the 29th, plus a quarter
  // of a day, so 06:00.
  const DateCase cases[] = {
      {0.0, {1899, 12, 30, 0, 0, 0}},       {1.0, {1899, 12, 31, 0, 0, 0}},       {2.0, {1900, 1, 1, 0, 0, 0}},
      {60.0, {1900, 2, 28, 0, 0, 0}},       {61.0, {1900, 3, 1, 0, 0, 0}},        {36526.0, {2000, 1, 1, 0, 0, 0}},
      {36526.5, {2000, 1, 1, 12, 0, 0}},    {46006.75, {2025, 12, 15, 18, 0, 0}}, {-1.25, {1899, 12, 29, 6, 0, 0}},
      {2958465.0, {9999, 12, 31, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::FromOleDate(c.serial), c.when) << c.serial;
    EXPECT_DOUBLE_EQ(base::ToOleDate(c.when), c.serial) << c.serial;
  }
}

TEST(OleDate, SecondsRoundToTheNearestAndCarryIntoTheNextDay) {
  // 0.99999999 of a day is 86399.999 seconds, which rounds to 86400 and so becomes midnight of the
  // next day.
  EXPECT_EQ(base::FromOleDate(36526.0 + 0.99999999), (base::DateTime{2000, 1, 2, 0, 0, 0}));
  EXPECT_EQ(base::FromOleDate(36526.0 + 1.0 / 86400.0), (base::DateTime{2000, 1, 1, 0, 0, 1}));
}

TEST(OleDate, OutOfRangeAndNotANumberAreClamped) {
  EXPECT_EQ(base::FromOleDate(1e300).year, 9999);
  EXPECT_EQ(base::FromOleDate(-1e300).year, 100);
  EXPECT_EQ(base::FromOleDate(std::numeric_limits<double>::quiet_NaN()).year, 100);
}

TEST(OleDate, DayOfWeek) {
  EXPECT_EQ(base::DayOfWeek(1899, 12, 30), 6);  // Saturday
  EXPECT_EQ(base::DayOfWeek(2026, 12, 15), 2);  // Tuesday
  EXPECT_EQ(base::DayOfWeek(2000, 1, 2), 0);
}

}  // namespace
