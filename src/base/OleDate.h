// The OLE date serial: days since 30 December 1899, the time of day as the fraction.
#pragma once

namespace base {

struct DateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// The serial of a date and time. For dates before 30 December 1899 the whole part
/// is negative and the time of day is still added as a positive fraction's size
/// (-1.25 is 29 December 1899, 06:00), as the serial's owners define it.
double ToOleDate(const DateTime& when);

/// The date and time of a serial, to the nearest second. Serials outside the years
/// 100 to 9999 are clamped to that range.
DateTime FromOleDate(double serial);

/// Day of the week of a date: 0 Sunday … 6 Saturday.
int DayOfWeek(int year, int month, int day);

}  // namespace base
