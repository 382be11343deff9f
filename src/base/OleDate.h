// The OLE date serial: days since 30 December 1899, the time of day as the fraction.
#pragma once

#include <cstdint>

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

/// Days since 1970-01-01 of a date on the proleptic Gregorian calendar (negative before).
int64_t DaysFromCivil(int64_t year, int month, int day);
/// The date `days` after 1970-01-01; the inverse of DaysFromCivil.
void CivilFromDays(int64_t days, int& year, int& month, int& day);

/// Day of the week of a date: 0 Sunday … 6 Saturday.
int DayOfWeek(int year, int month, int day);

}  // namespace base
