// The system's process list in one call: what Toolhelp's process walk gives, without
// the snapshot object it copies the list into.
#pragma once

#include <vector>

#include "base/Error.h"
#include "platform/Processes.h"

namespace platform::win32 {

/// Every process as NtQuerySystemInformation(SystemProcessInformation) lists it, in its
/// order, with the facts of a Toolhelp process record: id, parent, thread count, base
/// priority and executable name (the idle process, which has none, named
/// "[System Process]" as Toolhelp names it). Under Wine this is several times cheaper
/// than a Toolhelp snapshot, which makes the same call and then copies the list.
/// Fails (75) when the system gives no list.
base::Expected<std::vector<ProcessEntry>> SystemProcessEntries();

}  // namespace platform::win32
