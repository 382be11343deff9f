// Processes through the system's process list and the process functions (W forms).
#pragma once

#include "platform/Processes.h"

namespace platform::win32 {

/// The walk, for the process manager and the watch alike, and the threads are the
/// system's process list (ListSystemProcesses: what a Toolhelp snapshot holds, with
/// the threads and creation times, in one NtQuerySystemInformation call); the
/// executable path comes from QueryFullProcessImageNameW, which needs only limited
/// query access, so it works for most processes of other users and of the other
/// bitness. Ids come from EnumProcesses with a buffer that doubles while it comes back
/// full; modules from EnumProcessModulesEx (all kinds) and GetModuleFileNameExW at full
/// length.
class Processes final : public platform::Processes {
 public:
  base::Expected<std::vector<ProcessEntry>> Snapshot() override;
  base::Expected<std::vector<ProcessEntry>> WatchSnapshot() override;
  base::Expected<std::string> MainExecutablePath(uint32_t id) override;
  base::Expected<void> Terminate(uint32_t id, uint32_t exitCode) override;
  uint32_t CurrentProcessId() override;
  base::Expected<std::vector<uint32_t>> ProcessIds() override;
  base::Expected<std::unique_ptr<ProcessHandle>> OpenProcess(uint32_t id, ProcessAccess access) override;
  base::Expected<std::vector<ThreadEntry>> ThreadsOf(uint32_t processId) override;
  base::Expected<std::vector<ThreadEntry>> ThreadsOfProcesses(std::span<const uint32_t> processIds) override;
  base::Expected<uint32_t> SuspendThread(uint32_t threadId) override;
  base::Expected<uint32_t> ResumeThread(uint32_t threadId) override;
  bool SuspendsThreads() const override { return true; }
  /// WTSEnumerateProcessesW; security ids in their "S-1-…" text form.
  base::Expected<std::vector<ProcessOwner>> ProcessOwners() override;
  /// LookupAccountSidW on the local system.
  base::Expected<AccountName> LookupAccount(std::string_view securityId) override;
};

}  // namespace platform::win32
