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
/// An open process is a pidfd where the kernel has them (5.3 on), so that a signal
/// never reaches a later process with the same id; a path or module list read from
/// /proc counts only when the process is still the one opened after the read. Modules
/// are the executable and the files mapped into the process. Threads are the entries
/// of /proc/<id>/task; suspending one stops its whole process (SIGSTOP) and resuming
/// continues it (SIGCONT): Linux keeps no suspend counts.
class Processes final : public platform::Processes {
 public:
  base::Expected<std::vector<ProcessEntry>> Snapshot() override;
  base::Expected<std::string> MainExecutablePath(uint32_t id) override;
  base::Expected<void> Terminate(uint32_t id, uint32_t exitCode) override;
  uint32_t CurrentProcessId() override;
  base::Expected<std::vector<uint32_t>> ProcessIds() override;
  base::Expected<std::unique_ptr<ProcessHandle>> OpenProcess(uint32_t id, ProcessAccess access) override;
  base::Expected<std::vector<ThreadEntry>> ThreadsOf(uint32_t processId) override;
  base::Expected<uint32_t> SuspendThread(uint32_t threadId) override;
  base::Expected<uint32_t> ResumeThread(uint32_t threadId) override;
  bool KeepsSuspendCounts() const override { return false; }
  /// Owners are uids, as decimal texts; an account's domain is the host's name.
  base::Expected<std::vector<ProcessOwner>> ProcessOwners() override;
  base::Expected<AccountName> LookupAccount(std::string_view securityId) override;
};

}  // namespace platform::posix
