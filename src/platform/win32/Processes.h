// Processes through Toolhelp and the process functions (W forms).
#pragma once

#include "platform/Processes.h"

namespace platform::win32 {

/// The walk is a Toolhelp process snapshot; the executable path comes from
/// QueryFullProcessImageNameW, which needs only limited query access, so it works for
/// most processes of other users and of the other bitness.
class Processes final : public platform::Processes {
 public:
  base::Expected<std::vector<ProcessEntry>> Snapshot() override;
  base::Expected<std::string> MainExecutablePath(uint32_t id) override;
  base::Expected<void> Terminate(uint32_t id, uint32_t exitCode) override;
  uint32_t CurrentProcessId() override;
};

}  // namespace platform::win32
