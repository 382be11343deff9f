// Processes from /proc: the Linux stand-in for Toolhelp and TerminateProcess.
#pragma once

#include "platform/Processes.h"

namespace platform::posix {

/// The walk reads /proc/<id>/stat for each numeric entry of /proc, in that folder's
/// order (ascending ids); zombies, which no longer run, are left out. The executable
/// name is the base name of /proc/<id>/exe, else of the command line's first word,
/// else the kernel's short name (kernel threads). The base priority maps the nice
/// value onto Windows' classes (see ProcessEntry). Terminate sends SIGKILL; ids 0
/// and above INT_MAX, which kill(2) would read as process groups, are refused (53).
class Processes final : public platform::Processes {
 public:
  base::Expected<std::vector<ProcessEntry>> Snapshot() override;
  base::Expected<std::string> MainExecutablePath(uint32_t id) override;
  base::Expected<void> Terminate(uint32_t id, uint32_t exitCode) override;
  uint32_t CurrentProcessId() override;
};

}  // namespace platform::posix
