// Processes through Toolhelp, QueryFullProcessImageNameW and TerminateProcess.
#include "platform/win32/Processes.h"

#include "platform/win32/WidePath.h"

#include <windows.h>
#include <tlhelp32.h>

namespace platform::win32 {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (valid()) CloseHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// OpenProcess reports a process that does not exist as an invalid parameter.
Error OpenError(DWORD code) {
  if (code == ERROR_INVALID_PARAMETER) return Error::Runtime(errc::FileNotFound);
  if (code == ERROR_ACCESS_DENIED) return Error::Runtime(errc::PermissionDenied);
  return Error::Runtime(errc::PathFileAccessError);
}

// An ended process lives on as an object while anyone holds a handle to it; for the
// callers it is gone. (An exit code of STILL_ACTIVE itself would read as running.)
bool HasEnded(HANDLE process) {
  DWORD code = 0;
  return GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
}

}  // namespace

Expected<std::vector<ProcessEntry>> Processes::Snapshot() {
  OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return Error::Runtime(errc::PathFileAccessError);
  std::vector<ProcessEntry> entries;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    // szExeFile is NUL-terminated within its 260 characters.
    const std::wstring_view name(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH));
    entries.push_back(ProcessEntry{entry.th32ProcessID, entry.th32ParentProcessID, entry.cntThreads,
                                   static_cast<int32_t>(entry.pcPriClassBase), FromWide(name)});
    entry.dwSize = sizeof entry;
  }
  return entries;
}

Expected<std::string> Processes::MainExecutablePath(uint32_t id) {
  if (id == 0) return Error::Runtime(errc::FileNotFound);
  OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process.valid()) return OpenError(GetLastError());
  if (HasEnded(process.get())) return Error::Runtime(errc::FileNotFound);
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 6; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    if (QueryFullProcessImageNameW(process.get(), 0, buffer.data(), &size)) {
      return FromWide(std::wstring_view(buffer.data(), size));
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return Error::Runtime(errc::PathFileAccessError);
    buffer.resize(buffer.size() * 4);
  }
  return Error::Runtime(errc::PathFileAccessError);
}

Expected<void> Processes::Terminate(uint32_t id, uint32_t exitCode) {
  if (id == 0) return Error::Runtime(errc::FileNotFound);
  OwnedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process.valid()) {
    const DWORD code = GetLastError();
    // Without the extra rights the process can still be ended; only the wait is lost.
    if (code != ERROR_ACCESS_DENIED) return OpenError(code);
    OwnedHandle terminateOnly(OpenProcess(PROCESS_TERMINATE, FALSE, id));
    if (!terminateOnly.valid()) return OpenError(GetLastError());
    if (!TerminateProcess(terminateOnly.get(), exitCode)) return OpenError(GetLastError());
    return {};
  }
  if (HasEnded(process.get())) return Error::Runtime(errc::FileNotFound);
  if (!TerminateProcess(process.get(), exitCode)) return OpenError(GetLastError());
  // TerminateProcess only starts the ending; the image stays mapped until it is done.
  WaitForSingleObject(process.get(), 5000);
  return {};
}

uint32_t Processes::CurrentProcessId() { return GetCurrentProcessId(); }

}  // namespace platform::win32
