// Facts about the running program and the machine's clock.
#pragma once

#include <string>

#include "base/OleDate.h"

namespace platform {

class System {
 public:
  virtual ~System() = default;

  /// The folder that holds the program's data files: by default the folder of the
  /// executable, without a trailing separator.
  virtual std::string ApplicationFolder() = 0;

  /// Points ApplicationFolder elsewhere (the command line's --app-dir, tests).
  virtual void SetApplicationFolder(std::string folder) = 0;

  /// The local date and time now.
  virtual base::DateTime Now() = 0;

  /// The date in the system's short date form: on Windows the user locale's
  /// (GetDateFormatEx), elsewhere ISO yyyy-mm-dd. Never fails: a date the system
  /// cannot format is given in the ISO form.
  virtual std::string ShortDateText(const base::DateTime& when);
  /// The time of day in the system's time form: on Windows the user locale's
  /// (GetTimeFormatEx), elsewhere HH:MM:SS; never fails, like ShortDateText.
  virtual std::string TimeText(const base::DateTime& when);
  /// The locale's abbreviated name of a weekday (0 Sunday … 6 Saturday): on Windows
  /// the user locale's, elsewhere "Sun" … "Sat". A day outside 0–6 gives "".
  virtual std::string AbbreviatedDayName(int dayOfWeek);
  /// The locale's date separator: on Windows the user locale's, elsewhere "/".
  virtual std::string DateSeparator();
};

/// Today's local date, with no time of day, as a date serial.
double Today(System& system);

}  // namespace platform
