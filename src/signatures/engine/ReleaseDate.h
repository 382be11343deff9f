// The signature database's release date as the windows show it.
#pragma once

#include <string>

#include "platform/Machine.h"

namespace signatures {

/// "dd mmmm yyyy" of a date serial, with the month names of the user's locale:
/// "26 二月 2012". A serial outside the calendar gives "".
std::string LongReleaseDate(double serial, platform::Machine& machine);

}  // namespace signatures
