// The signature database's release date as the windows show it.
#include "signatures/engine/ReleaseDate.h"

#include <cmath>
#include <cstdio>

#include "base/OleDate.h"

namespace signatures {

std::string LongReleaseDate(double serial, platform::Machine& machine) {
  // Dates the calendar cannot hold (a damaged header) are not shown.
  if (!std::isfinite(serial) || serial < -657434.0 || serial > 2958465.0) return {};
  const base::DateTime when = base::FromOleDate(serial);
  char day[8];
  std::snprintf(day, sizeof day, "%02d", when.day);
  char year[8];
  std::snprintf(year, sizeof year, "%04d", when.year);
  return std::string(day) + " " + machine.MonthName(when.month) + " " + year;
}

}  // namespace signatures
