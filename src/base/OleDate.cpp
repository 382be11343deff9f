// OLE date serials, on the proleptic Gregorian calendar.
#include "base/OleDate.h"

#include <cmath>
#include <cstdint>

namespace base {
namespace {

const int64_t kEpoch = DaysFromCivil(1899, 12, 30);
constexpr double kMinSerial = -657434.0;      // 1 January 100
constexpr double kMaxSerial = 2958465.99999;  // 31 December 9999, 23:59:59

}  // namespace

// H. Hinnant's algorithms.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

double ToOleDate(const DateTime& when) {
  const double days = static_cast<double>(DaysFromCivil(when.year, when.month, when.day) - kEpoch);
  const double time = (when.hour * 3600.0 + when.minute * 60.0 + when.second) / 86400.0;
  return days >= 0 ? days + time : days - time;
}

DateTime FromOleDate(double serial) {
  if (!(serial >= kMinSerial)) serial = kMinSerial;  // also catches NaN
  if (serial > kMaxSerial) serial = kMaxSerial;
  double whole = std::trunc(serial);
  double fraction = std::fabs(serial - whole);
  int64_t seconds = std::llround(fraction * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += serial >= 0 ? 1 : -1;
  }
  DateTime out;
  CivilFromDays(static_cast<int64_t>(whole) + kEpoch, out.year, out.month, out.day);
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
  return out;
}

int DayOfWeek(int year, int month, int day) {
  const int64_t days = DaysFromCivil(year, month, day);  // 1970-01-01 was a Thursday
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

}  // namespace base
