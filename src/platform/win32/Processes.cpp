// Processes through the system's process list (NtQuerySystemInformation), EnumProcesses,
// the module functions, QueryFullProcessImageNameW, TerminateProcess and the thread
// functions.
#include "platform/win32/Processes.h"

#include <algorithm>

#include "base/win32/OwnedHandle.h"
#include "platform/win32/Files.h"
#include "platform/win32/SystemProcessList.h"
#include "platform/win32/WidePath.h"

#include <windows.h>
#include <psapi.h>
#include <sddl.h>
#include <wtsapi32.h>

namespace platform::win32 {
namespace {

using base::Error;
using base::Expected;
using base::win32::OwnedHandle;
namespace errc = base::errc;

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

Expected<std::string> ImagePathOf(HANDLE process) {
  if (HasEnded(process)) return Error::Runtime(errc::FileNotFound);
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 6; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    if (QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) {
      return FromWide(std::wstring_view(buffer.data(), size));
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return Error::Runtime(errc::PathFileAccessError);
    buffer.resize(buffer.size() * 4);
  }
  return Error::Runtime(errc::PathFileAccessError);
}

// GetModuleFileNameExW cuts a path to the buffer without saying so, but for the length
// it gives: a length that fills the buffer may be cut, so the buffer grows.
Expected<std::string> ModulePathOf(HANDLE process, HMODULE module) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 6; ++attempt) {
    const DWORD length = GetModuleFileNameExW(process, module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return Error::Runtime(errc::PathFileAccessError);
    if (length < buffer.size() - 1) return FromWide(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 4);
  }
  return Error::Runtime(errc::PathFileAccessError);
}

// Opens a file to learn its identity or read it; `reparse` opens a link itself.
Expected<OwnedHandle> OpenFileAt(std::string_view path, DWORD access, bool reparse) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (reparse) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  OwnedHandle file(CreateFileW(wide->c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, flags, nullptr));
  if (!file) return FromWin32Error(GetLastError(), *wide);
  return file;
}

Expected<FileIdentity> IdentityOfFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return FromWin32Error(GetLastError());
  // A folder is no program's image.
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return Error::Runtime(errc::PathFileAccessError);
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// An ended process cannot be waited on without SYNCHRONIZE: it is looked up by id until
// it no longer runs (or the time is up).
bool EndedWithin(uint32_t id, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    OwnedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process) {
      if (GetLastError() == ERROR_INVALID_PARAMETER) return true;
    } else if (HasEnded(process.Get())) {
      return true;
    }
    if (GetTickCount() - start >= milliseconds) return false;
    Sleep(10);
  }
}

DWORD RightsFor(ProcessAccess access) {
  DWORD rights = PROCESS_QUERY_LIMITED_INFORMATION;
  if (HasAccess(access, ProcessAccess::ReadModules)) rights |= PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
  if (HasAccess(access, ProcessAccess::Terminate)) rights |= PROCESS_TERMINATE | SYNCHRONIZE;
  if (HasAccess(access, ProcessAccess::ReadMemory)) rights |= PROCESS_VM_READ;
  return rights;
}

class Win32ProcessHandle final : public ProcessHandle {
 public:
  Win32ProcessHandle(uint32_t id, OwnedHandle process, ProcessAccess access)
      : id_(id), process_(std::move(process)), access_(access) {}
  uint32_t Id() const override { return id_; }

  Expected<std::string> MainImagePath() override {
    if (!HasAccess(access_, ProcessAccess::Query)) return Error::Runtime(errc::PermissionDenied);
    return ImagePathOf(process_.Get());
  }

  Expected<std::vector<std::string>> ModulePaths() override {
    if (!HasAccess(access_, ProcessAccess::ReadModules)) return Error::Runtime(errc::PermissionDenied);
    if (HasEnded(process_.Get())) return Error::Runtime(errc::FileNotFound);
    std::vector<HMODULE> modules(64);
    for (;;) {
      DWORD needed = 0;
      const DWORD offered = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
      if (!EnumProcessModulesEx(process_.Get(), modules.data(), offered, &needed, LIST_MODULES_ALL)) {
        // A 32-bit program cannot list the modules of a 64-bit one.
        return Error::Runtime(GetLastError() == ERROR_PARTIAL_COPY ? errc::PermissionDenied
                                                                   : errc::PathFileAccessError);
      }
      if (needed <= offered) {
        modules.resize(needed / sizeof(HMODULE));
        break;
      }
      modules.resize(needed / sizeof(HMODULE) + 16);
    }
    std::vector<std::string> paths;
    for (HMODULE module : modules) {
      auto path = ModulePathOf(process_.Get(), module);
      if (!path) continue;
      if (std::find(paths.begin(), paths.end(), *path) == paths.end()) paths.push_back(std::move(*path));
    }
    if (paths.empty()) return Error::Runtime(errc::PathFileAccessError);
    return paths;
  }

  Expected<FileIdentity> ImageIdentity() override {
    auto image = OpenImage(FILE_READ_ATTRIBUTES);
    if (!image) return image.error();
    return IdentityOfFile(image->Get());
  }

  Expected<bool> RunsFile(std::string_view path) override {
    auto image = ImageIdentity();
    if (!image) return image.error();
    auto file = OpenFileAt(path, FILE_READ_ATTRIBUTES, true);
    if (!file) {
      const int number = file.error().number;
      if (number == errc::FileNotFound || number == errc::PathNotFound || number == errc::BadFileNameOrNumber) {
        return false;
      }
      return file.error();
    }
    auto identity = IdentityOfFile(file->Get());
    return identity.ok() && *identity == *image;
  }

  Expected<size_t> ReadImageAt(uint64_t offset, std::span<uint8_t> buffer) override {
    auto image = OpenImage(GENERIC_READ);
    if (!image) return image.error();
    return ReadHandleAt(image->Get(), offset, buffer);
  }

  Expected<uint64_t> ImageSize() override {
    auto image = OpenImage(FILE_READ_ATTRIBUTES);
    if (!image) return image.error();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(image->Get(), &size)) return Error::Runtime(errc::PathFileAccessError);
    return static_cast<uint64_t>(size.QuadPart);
  }

  Expected<void> Terminate(uint32_t exitCode) override {
    if (!HasAccess(access_, ProcessAccess::Terminate)) return Error::Runtime(errc::PermissionDenied);
    if (HasEnded(process_.Get())) return Error::Runtime(errc::FileNotFound);
    if (!TerminateProcess(process_.Get(), exitCode)) return OpenError(GetLastError());
    // TerminateProcess only starts the ending; the image stays mapped until it is done.
    if (WaitForSingleObject(process_.Get(), 5000) != WAIT_OBJECT_0) return Error::Runtime(errc::PathFileAccessError);
    return {};
  }

  Expected<uint64_t> WorkingSetSize() override {
    if (!HasAccess(access_, ProcessAccess::ReadMemory)) return Error::Runtime(errc::PermissionDenied);
    if (HasEnded(process_.Get())) return Error::Runtime(errc::FileNotFound);
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process_.Get(), &counters, sizeof counters)) return OpenError(GetLastError());
    return static_cast<uint64_t>(counters.WorkingSetSize);
  }

  Expected<uint32_t> PriorityClass() override {
    if (!HasAccess(access_, ProcessAccess::Query)) return Error::Runtime(errc::PermissionDenied);
    if (HasEnded(process_.Get())) return Error::Runtime(errc::FileNotFound);
    const DWORD priorityClass = GetPriorityClass(process_.Get());
    if (priorityClass == 0) return OpenError(GetLastError());
    return static_cast<uint32_t>(priorityClass);
  }

  // Whether the process has ended is asked once, with the path.
  Expected<ProcessListFacts> ListFacts() override {
    if (!HasAccess(access_, ProcessAccess::Query)) return Error::Runtime(errc::PermissionDenied);
    auto path = ImagePathOf(process_.Get());
    if (!path) return path.error();
    ProcessListFacts facts{std::move(*path), {}, {}};
    if (const DWORD priorityClass = GetPriorityClass(process_.Get()); priorityClass != 0) {
      facts.priorityClass = static_cast<uint32_t>(priorityClass);
    }
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (HasAccess(access_, ProcessAccess::ReadMemory) &&
        GetProcessMemoryInfo(process_.Get(), &counters, sizeof counters)) {
      facts.workingSet = static_cast<uint64_t>(counters.WorkingSetSize);
    }
    return facts;
  }

 private:
  // The file at the process's image path (a running image can be neither replaced nor
  // deleted here), opened with `access`. Needs Query.
  Expected<OwnedHandle> OpenImage(DWORD access) {
    if (!HasAccess(access_, ProcessAccess::Query)) return Error::Runtime(errc::PermissionDenied);
    auto path = ImagePathOf(process_.Get());
    if (!path) return path.error();
    return OpenFileAt(*path, access, false);
  }

  uint32_t id_;
  OwnedHandle process_;
  ProcessAccess access_;
};

Expected<uint32_t> ChangeSuspension(uint32_t threadId, bool suspend) {
  if (threadId == 0) return Error::Runtime(errc::FileNotFound);
  OwnedHandle thread(OpenThread(THREAD_SUSPEND_RESUME | THREAD_QUERY_LIMITED_INFORMATION, FALSE, threadId));
  if (!thread) return OpenError(GetLastError());
  // The program never freezes one of its own threads.
  if (suspend && GetProcessIdOfThread(thread.Get()) == GetCurrentProcessId()) {
    return Error::Runtime(errc::PermissionDenied);
  }
  const DWORD before = suspend ? ::SuspendThread(thread.Get()) : ::ResumeThread(thread.Get());
  if (before == static_cast<DWORD>(-1)) return OpenError(GetLastError());
  return static_cast<uint32_t>(before);
}

}  // namespace

Expected<std::vector<uint32_t>> Processes::ProcessIds() {
  std::vector<DWORD> ids(128);
  for (;;) {
    DWORD written = 0;
    const DWORD offered = static_cast<DWORD>(ids.size() * sizeof(DWORD));
    if (!EnumProcesses(ids.data(), offered, &written)) return Error::Runtime(errc::PathFileAccessError);
    // A full buffer may have held back ids: offer a larger one.
    if (written < offered) {
      ids.resize(written / sizeof(DWORD));
      return std::vector<uint32_t>(ids.begin(), ids.end());
    }
    ids.resize(ids.size() * 2);
  }
}

Expected<std::unique_ptr<ProcessHandle>> Processes::OpenProcess(uint32_t id, ProcessAccess access) {
  if (id == 0) return Error::Runtime(errc::FileNotFound);
  OwnedHandle process(::OpenProcess(RightsFor(access), FALSE, id));
  if (!process) return OpenError(GetLastError());
  if (HasEnded(process.Get())) return Error::Runtime(errc::FileNotFound);
  return std::unique_ptr<ProcessHandle>(std::make_unique<Win32ProcessHandle>(id, std::move(process), access));
}

Expected<std::vector<ThreadEntry>> Processes::ThreadsOf(uint32_t processId) {
  return ThreadsOfProcesses(std::span<const uint32_t>(&processId, 1));
}

Expected<std::vector<ThreadEntry>> Processes::ThreadsOfProcesses(std::span<const uint32_t> processIds) {
  auto listed = ListSystemProcesses(WithThreads::Yes);
  if (!listed) return listed.error();
  std::vector<ThreadEntry> threads;
  for (const SystemProcess& process : *listed) {
    if (std::find(processIds.begin(), processIds.end(), process.entry.id) == processIds.end()) continue;
    for (uint32_t thread : process.threadIds) threads.push_back(ThreadEntry{thread, process.entry.id});
  }
  return threads;
}

Expected<std::vector<ProcessEntry>> Processes::WatchSnapshot() {
  auto listed = ListSystemProcesses(WithThreads::No);
  if (!listed) return listed.error();
  std::vector<ProcessEntry> entries;
  entries.reserve(listed->size());
  for (SystemProcess& process : *listed) entries.push_back(std::move(process.entry));
  return entries;
}

Expected<uint32_t> Processes::SuspendThread(uint32_t threadId) { return ChangeSuspension(threadId, true); }

Expected<uint32_t> Processes::ResumeThread(uint32_t threadId) { return ChangeSuspension(threadId, false); }

Expected<std::vector<ProcessEntry>> Processes::Snapshot() { return WatchSnapshot(); }

Expected<std::string> Processes::MainExecutablePath(uint32_t id) {
  if (id == 0) return Error::Runtime(errc::FileNotFound);
  OwnedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process) return OpenError(GetLastError());
  if (HasEnded(process.Get())) return Error::Runtime(errc::FileNotFound);
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 6; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    if (QueryFullProcessImageNameW(process.Get(), 0, buffer.data(), &size)) {
      return FromWide(std::wstring_view(buffer.data(), size));
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return Error::Runtime(errc::PathFileAccessError);
    buffer.resize(buffer.size() * 4);
  }
  return Error::Runtime(errc::PathFileAccessError);
}

Expected<void> Processes::Terminate(uint32_t id, uint32_t exitCode) {
  if (id == 0) return Error::Runtime(errc::FileNotFound);
  OwnedHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process) {
    const DWORD code = GetLastError();
    // Without the extra rights the process can still be ended; only the wait is lost.
    if (code != ERROR_ACCESS_DENIED) return OpenError(code);
    OwnedHandle terminateOnly(::OpenProcess(PROCESS_TERMINATE, FALSE, id));
    if (!terminateOnly) return OpenError(GetLastError());
    if (!TerminateProcess(terminateOnly.Get(), exitCode)) return OpenError(GetLastError());
    if (!EndedWithin(id, 5000)) return Error::Runtime(errc::PathFileAccessError);
    return {};
  }
  if (HasEnded(process.Get())) return Error::Runtime(errc::FileNotFound);
  if (!TerminateProcess(process.Get(), exitCode)) return OpenError(GetLastError());
  // TerminateProcess only starts the ending; the image stays mapped until it is done.
  if (WaitForSingleObject(process.Get(), 5000) != WAIT_OBJECT_0) return Error::Runtime(errc::PathFileAccessError);
  return {};
}

uint32_t Processes::CurrentProcessId() { return GetCurrentProcessId(); }

Expected<std::vector<ProcessOwner>> Processes::ProcessOwners() {
  WTS_PROCESS_INFOW* list = nullptr;
  DWORD count = 0;
  if (!WTSEnumerateProcessesW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list, &count)) {
    return Error::Runtime(errc::PathFileAccessError);
  }
  std::vector<ProcessOwner> owners;
  owners.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    ProcessOwner owner{list[i].ProcessId, {}};
    wchar_t* text = nullptr;
    if (list[i].pUserSid != nullptr && IsValidSid(list[i].pUserSid) &&
        ConvertSidToStringSidW(list[i].pUserSid, &text)) {
      owner.securityId = FromWide(text);
      LocalFree(text);
    }
    owners.push_back(std::move(owner));
  }
  WTSFreeMemory(list);
  return owners;
}

Expected<AccountName> Processes::LookupAccount(std::string_view securityId) {
  PSID sid = nullptr;
  if (securityId.empty() || !ConvertStringSidToSidW(ToWide(securityId).c_str(), &sid)) {
    return Error::Runtime(errc::BadFileNameOrNumber);
  }
  std::wstring name(256, L'\0');
  std::wstring domain(256, L'\0');
  SID_NAME_USE use{};
  BOOL found = FALSE;
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD domainLength = static_cast<DWORD>(domain.size());
    found = LookupAccountSidW(nullptr, sid, name.data(), &nameLength, domain.data(), &domainLength, &use);
    if (found || GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    // The lengths now say what is needed, NUL included.
    name.assign(std::max<size_t>(nameLength, name.size()) + 1, L'\0');
    domain.assign(std::max<size_t>(domainLength, domain.size()) + 1, L'\0');
  }
  LocalFree(sid);
  if (!found) return Error::Runtime(errc::FileNotFound);
  return AccountName{FromWide(std::wstring_view(domain.c_str())), FromWide(std::wstring_view(name.c_str()))};
}

}  // namespace platform::win32
