// The texts of a detection's result row.
#include "scanner/engine/DetectionTexts.h"

#include <cstdio>

namespace scanner {

std::string DetectionTimeText(platform::System& system, const base::DateTime& when) {
  const std::string separator = system.DateSeparator();
  char day[8];
  char month[8];
  char year[16];
  char time[32];
  std::snprintf(day, sizeof day, "%02d", when.day);
  std::snprintf(month, sizeof month, "%02d", when.month);
  std::snprintf(year, sizeof year, "%04d", when.year);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", when.hour, when.minute, when.second);
  return system.AbbreviatedDayName(base::DayOfWeek(when.year, when.month, when.day)) + ", " + day + separator + month +
         separator + year + " " + time;
}

std::string SizeText(uint64_t bytes) {
  // In whole hundredths, exactly: a double's rounding of bytes / 1024 misjudges halves
  // for large files.
  const uint64_t remainder = bytes % 1024;
  const uint64_t hundredths = bytes / 1024 * 100 + (remainder * 100 + 512) / 1024;
  std::string text = std::to_string(hundredths / 100);
  if (const uint64_t fraction = hundredths % 100; fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text + " KB";
}

}  // namespace scanner
