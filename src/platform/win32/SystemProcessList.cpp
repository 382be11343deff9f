// The system's processes and their threads from NtQuerySystemInformation.
#include "platform/win32/SystemProcessList.h"

#include <algorithm>
#include <atomic>

#include "platform/win32/WidePath.h"

#include <windows.h>
#include <winternl.h>

namespace platform::win32 {
namespace {

using base::Error;
namespace errc = base::errc;

constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

// The size the last list needed: the next call starts there with room to spare, since
// Wine fills what fits of a buffer that is too small (reading /proc for each process)
// before it says so.
std::atomic<ULONG> lastSize{0};

uint32_t IdOf(HANDLE id) { return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(id)); }

}  // namespace

base::Expected<std::vector<SystemProcess>> ListSystemProcesses(WithThreads threads) {
  std::vector<unsigned char> buffer;
  ULONG size = std::max<ULONG>(256 * 1024, lastSize.load() + lastSize.load() / 4);
  ULONG filled = 0;
  for (int attempt = 0;; ++attempt) {
    buffer.resize(size);
    const NTSTATUS status = NtQuerySystemInformation(SystemProcessInformation, buffer.data(), size, &filled);
    if (status >= 0) break;
    if (status != kInfoLengthMismatch || attempt == 8) return Error::Runtime(errc::PathFileAccessError);
    size = std::max(size * 2, filled + 64 * 1024);
  }
  lastSize = filled;
  std::vector<SystemProcess> processes;
  size_t offset = 0;
  while (offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= filled) {
    const auto* info = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + offset);
    SystemProcess process;
    process.entry.id = IdOf(info->UniqueProcessId);
    process.entry.parentId = IdOf(info->InheritedFromUniqueProcessId);
    process.entry.threadCount = info->NumberOfThreads;
    process.entry.basePriority = static_cast<int32_t>(info->BasePriority);
    process.entry.started = static_cast<uint64_t>(info->CreateTime.QuadPart);
    // The names lie in the same buffer, after the records; one that does not is none.
    const auto* name = reinterpret_cast<const unsigned char*>(info->ImageName.Buffer);
    if (name != nullptr && info->ImageName.Length > 0 && name >= buffer.data() &&
        name + info->ImageName.Length <= buffer.data() + filled) {
      process.entry.exeName = FromWide(std::wstring_view(info->ImageName.Buffer, info->ImageName.Length / 2));
    } else if (process.entry.id == 0) {
      process.entry.exeName = "[System Process]";
    }
    // The threads follow the process's record.
    const size_t threadsAt = offset + sizeof(SYSTEM_PROCESS_INFORMATION);
    if (threads == WithThreads::Yes &&
        threadsAt + size_t{info->NumberOfThreads} * sizeof(SYSTEM_THREAD_INFORMATION) <= filled) {
      const auto* thread = reinterpret_cast<const SYSTEM_THREAD_INFORMATION*>(buffer.data() + threadsAt);
      for (ULONG i = 0; i < info->NumberOfThreads; ++i)
        process.threadIds.push_back(IdOf(thread[i].ClientId.UniqueThread));
    }
    processes.push_back(std::move(process));
    if (info->NextEntryOffset == 0) break;
    offset += info->NextEntryOffset;
  }
  return processes;
}

}  // namespace platform::win32
