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
};

/// Today's local date, with no time of day, as a date serial.
double Today(System& system);

}  // namespace platform
