// The system's process list through NtQuerySystemInformation.
#include "platform/win32/SystemProcesses.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/win32/WidePath.h"

#include <windows.h>
#include <winternl.h>

namespace platform::win32 {

// Asks Windows for the whole process list in one block and turns each record into a ProcessEntry.
// The first loop enlarges the buffer until the list fits, the second walks the records by their
// offsets. Names become UTF-8 while the buffer still lives, so the entries do not depend on it.
base::Expected<std::vector<ProcessEntry>> SystemProcessEntries() {
  constexpr NTSTATUS kLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
  // 8-byte aligned: the records hold pointers and 64-bit counters.
  std::vector<uint64_t> buffer(64 * 1024 / sizeof(uint64_t));
  NTSTATUS status = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    ULONG needed = 0;
    const auto offered = static_cast<ULONG>(buffer.size() * sizeof(uint64_t));
    status = NtQuerySystemInformation(SystemProcessInformation, buffer.data(), offered, &needed);
    // Only a buffer that is too small is worth another try; success and other failures both leave
    // here, and the sign of the status tells them apart below.
    if (status != kLengthMismatch) break;
    // Processes start meanwhile: room for more than was asked.
    buffer.resize((std::max<size_t>(needed, offered) * 2) / sizeof(uint64_t) + 1);
  }
  if (status < 0) return base::Error::Runtime(base::errc::PathFileAccessError);
  std::vector<ProcessEntry> entries;
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
  const size_t total = buffer.size() * sizeof(uint64_t);
  for (size_t at = 0; at + sizeof(SYSTEM_PROCESS_INFORMATION) <= total;) {
    const auto* record = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(bytes + at);
    ProcessEntry entry;
    entry.id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record->UniqueProcessId));
    entry.parentId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record->InheritedFromUniqueProcessId));
    entry.threadCount = record->NumberOfThreads;
    entry.basePriority = static_cast<int32_t>(record->BasePriority);
    // The names lie in the same buffer, after the records; one that does not is none.
    std::wstring_view name;
    const auto* text = reinterpret_cast<const unsigned char*>(record->ImageName.Buffer);
    if (text != nullptr && text >= bytes && text + record->ImageName.Length <= bytes + total) {
      // Length counts bytes, not characters: 22 bytes give the 11 characters of "notepad.exe".
      name = std::wstring_view(record->ImageName.Buffer, record->ImageName.Length / sizeof(wchar_t));
    }
    entry.exeName = entry.id == 0 && name.empty() ? std::string("[System Process]") : FromWide(name);
    entries.push_back(std::move(entry));
    // Zero marks the last record; without this stop the walk would stay on it forever.
    if (record->NextEntryOffset == 0) break;
    // The offset counts from this record, not from the buffer's start.
    at += record->NextEntryOffset;
  }
  return entries;
}

}  // namespace platform::win32
