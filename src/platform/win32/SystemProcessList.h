// The system's processes and their threads from one NtQuerySystemInformation call: the
// watch's cheap list (under Wine a tenth of what Toolhelp's walk of the same list costs).
#pragma once

#include <cstdint>
#include <vector>

#include "base/Error.h"
#include "platform/Processes.h"

namespace platform::win32 {

/// One process of the list, with the ids of its threads when they were asked for.
struct SystemProcess {
  ProcessEntry entry;
  std::vector<uint32_t> threadIds;
};

enum class WithThreads { No, Yes };

/// Every process in the system's order, with the facts Toolhelp's walk gives (the idle
/// process named "[System Process]" as there) and its creation time. Fails (75) when
/// the system gives no list.
base::Expected<std::vector<SystemProcess>> ListSystemProcesses(WithThreads threads);

}  // namespace platform::win32
