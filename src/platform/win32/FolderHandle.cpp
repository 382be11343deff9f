// Folder and file handles over NT handles: every name is opened, made or renamed
// relative to the folder's handle with reparse points not followed, and a file is
// removed or renamed through a handle of its own; also the lock files and the
// resolved targets of WriteAllAtomic.
#include "platform/win32/Files.h"

#include <algorithm>
#include <vector>

#include "base/Text.h"
#include "base/win32/OwnedHandle.h"
#include "platform/win32/WidePath.h"

#include <windows.h>
#include <winternl.h>

namespace platform::win32 {
namespace {

using base::Error;
using base::Expected;
using base::win32::OwnedHandle;
namespace errc = base::errc;

constexpr DWORD kShareWithAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// NtCreateFile's dispositions and options (ntifs.h), beyond what winternl.h names.
constexpr ULONG kOpen = 1;                       // FILE_OPEN
constexpr ULONG kCreate = 2;                     // FILE_CREATE: fails on any entry there
constexpr ULONG kDirectoryFile = 0x00000001;     // FILE_DIRECTORY_FILE
constexpr ULONG kNonDirectoryFile = 0x00000040;  // FILE_NON_DIRECTORY_FILE
constexpr ULONG kOpenForBackupIntent = 0x00004000;

// NtCreateFile opens a name relative to a folder's handle, which no W function does;
// NtSetInformationFile renames a file of a handle relative to one.
using NtCreateFileFunction = decltype(&NtCreateFile);
using NtSetInformationFileFunction = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, ULONG);
using RtlNtStatusToDosErrorFunction = decltype(&RtlNtStatusToDosError);
constexpr ULONG kFileRenameInformation = 10;

NtCreateFileFunction NtCreate() {
  static const auto function = reinterpret_cast<NtCreateFileFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
  return function;
}

NtSetInformationFileFunction NtSetInformation() {
  static const auto function = reinterpret_cast<NtSetInformationFileFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile")));
  return function;
}

DWORD DosErrorOf(NTSTATUS status) {
  static const auto function = reinterpret_cast<RtlNtStatusToDosErrorFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlNtStatusToDosError")));
  return function != nullptr ? function(status) : ERROR_ACCESS_DENIED;
}

bool IsEntry(std::string_view name) { return IsEntryName(name, '\\'); }

// Opens (or with kCreate makes) `name` inside the folder `folder`. `options` are
// NtCreateFile's create options; FILE_OPEN_REPARSE_POINT among them opens a link itself
// instead of what it names.
Expected<HANDLE> OpenRelative(HANDLE folder, std::string_view name, ACCESS_MASK access, ULONG options, int missing,
                              ULONG disposition = kOpen) {
  // The name as it is: ToWidePath would make a long one into an absolute path.
  auto utf16 = base::text::Utf8ToUtf16(name);
  if (!utf16) return Error::Runtime(errc::BadFileNameOrNumber);
  std::wstring wide(utf16->begin(), utf16->end());
  UNICODE_STRING objectName;
  objectName.Buffer = wide.data();
  objectName.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
  objectName.MaximumLength = objectName.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK status{};
  HANDLE handle = INVALID_HANDLE_VALUE;
  const auto create = NtCreate();
  if (create == nullptr) return Error::Runtime(errc::PathFileAccessError);
  const ULONG fileAttributes = disposition == kCreate ? FILE_ATTRIBUTE_NORMAL : 0;
  const NTSTATUS result =
      create(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr, fileAttributes, kShareWithAll, disposition,
             options | FILE_SYNCHRONOUS_IO_NONALERT | kOpenForBackupIntent, nullptr, 0);
  if (result < 0) {
    const DWORD code = DosErrorOf(result);
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Error::Runtime(missing);
    return FromWin32Error(code);
  }
  return handle;
}

struct Information {
  FileIdentity identity;
  DWORD attributes = 0;
  uint64_t size = 0;
};

Expected<Information> InformationOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return FromWin32Error(GetLastError());
  Information out;
  out.identity = {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  out.attributes = info.dwFileAttributes;
  out.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return out;
}

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool HasFolderBit(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// The path the system gives for an open handle, without the "\\?\" it puts in front
// when the path does without it.
std::wstring FinalPathOf(HANDLE handle) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
      if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() - 4 < MAX_PATH - 12) return path.substr(4);
      return path;
    }
    buffer.resize(length + 1);
  }
}

// Deletes the file of an open handle. POSIX semantics, where the system has them, take
// the name away at once; otherwise it goes when the last handle to the file closes.
bool MarkForDeletion(HANDLE file) {
  struct DispositionEx {
    ULONG flags;
  };
  constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);  // FileDispositionInfoEx
  constexpr ULONG kDelete = 0x1;
  constexpr ULONG kPosixSemantics = 0x2;
  DispositionEx posix{kDelete | kPosixSemantics};
  if (SetFileInformationByHandle(file, kDispositionInfoEx, &posix, sizeof posix)) return true;
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

bool WriteAllTo(HANDLE file, std::span<const uint8_t> content) {
  constexpr size_t kChunk = size_t{1} << 20;
  size_t done = 0;
  while (done < content.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min(content.size() - done, kChunk));
    DWORD written = 0;
    if (!WriteFile(file, content.data() + done, chunk, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += written;
  }
  return true;
}

class Win32FileHandle final : public FileHandle {
 public:
  explicit Win32FileHandle(HANDLE handle, FileIdentity identity) : handle_(handle), identity_(identity) {}
  Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    return ReadHandleAt(handle_.Get(), offset, buffer);
  }
  Expected<uint64_t> Size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_.Get(), &size)) return FromWin32Error(GetLastError());
    return static_cast<uint64_t>(size.QuadPart);
  }
  bool OwnedByUsOrAdministrators() override { return win32::OwnedByUsOrAdministrators(handle_.Get()); }
  FileIdentity Identity() const override { return identity_; }

 private:
  OwnedHandle handle_;
  FileIdentity identity_;
};

class Win32FolderHandle final : public FolderHandle {
 public:
  Win32FolderHandle(HANDLE handle, FileIdentity identity) : handle_(handle), identity_(identity) {}

  Expected<std::vector<DirectoryEntry>> ListKinds() override {
    std::vector<DirectoryEntry> entries;
    std::vector<uint8_t> buffer(64 * 1024);
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    for (;;) {
      if (!GetFileInformationByHandleEx(handle_.Get(), kind, buffer.data(), static_cast<DWORD>(buffer.size()))) {
        const DWORD code = GetLastError();
        if (code == ERROR_NO_MORE_FILES) break;
        return FromWin32Error(code);
      }
      kind = FileIdBothDirectoryInfo;
      size_t at = 0;
      for (;;) {
        const auto* item = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
        const std::wstring_view name(item->FileName, item->FileNameLength / sizeof(wchar_t));
        if (name != L"." && name != L"..") {
          DWORD attributes = item->FileAttributes;
          // As ListFolder reports it: a link is never a folder to enter.
          if (IsLink(attributes)) attributes &= ~FILE_ATTRIBUTE_DIRECTORY;
          const uint64_t size = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0
                                    ? 0
                                    : static_cast<uint64_t>(item->EndOfFile.QuadPart);
          entries.push_back(DirectoryEntry{FromWide(name), attributes, size});
        }
        if (item->NextEntryOffset == 0) break;
        at += item->NextEntryOffset;
      }
    }
    return entries;
  }

  Expected<std::unique_ptr<FolderHandle>> OpenFolder(std::string_view name) override {
    if (!IsEntry(name)) return Error::Runtime(errc::BadFileNameOrNumber);
    auto opened = OpenRelative(handle_.Get(), name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_OPEN_REPARSE_POINT,
                               errc::PathNotFound);
    if (!opened)
      return opened.error().number == errc::PathFileAccessError ? Error::Runtime(errc::PathNotFound) : opened.error();
    OwnedHandle handle(*opened);
    auto info = InformationOf(handle.Get());
    if (!info) return info.error();
    if (IsLink(info->attributes)) return Error::Runtime(errc::PathFileAccessError);
    if (!HasFolderBit(info->attributes)) return Error::Runtime(errc::PathNotFound);
    auto folder = std::make_unique<Win32FolderHandle>(handle.Release(), info->identity);
    return std::unique_ptr<FolderHandle>(std::move(folder));
  }

  Expected<std::unique_ptr<FolderHandle>> OpenParent() override {
    // Where this folder is now, wherever it was moved.
    const std::wstring path = FinalPathOf(handle_.Get());
    const size_t separator = path.find_last_of(L'\\');
    if (path.empty() || separator == std::wstring::npos || separator + 1 >= path.size()) {
      return Error::Runtime(errc::PathNotFound);
    }
    std::wstring parent = path.substr(0, separator);
    if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
    if (parent.size() >= path.size()) {
      return Error::Runtime(errc::PathNotFound);
    }
    return OpenFolderAt(parent);
  }

  FileIdentity Identity() const override { return identity_; }

  Expected<std::unique_ptr<FileHandle>> OpenFile(std::string_view name) override {
    if (!IsEntry(name)) return Error::Runtime(errc::BadFileNameOrNumber);
    auto opened = OpenRelative(handle_.Get(), name, GENERIC_READ, FILE_OPEN_REPARSE_POINT, errc::FileNotFound);
    if (!opened) return opened.error();
    OwnedHandle handle(*opened);
    auto info = InformationOf(handle.Get());
    if (!info) return info.error();
    if (IsLink(info->attributes) || HasFolderBit(info->attributes) || GetFileType(handle.Get()) != FILE_TYPE_DISK) {
      return Error::Runtime(errc::PathFileAccessError);
    }
    auto file = std::make_unique<Win32FileHandle>(handle.Release(), info->identity);
    return std::unique_ptr<FileHandle>(std::move(file));
  }

  Expected<size_t> ReadAt(std::string_view name, uint64_t offset, std::span<uint8_t> buffer) override {
    if (!IsEntry(name)) return Error::Runtime(errc::BadFileNameOrNumber);
    auto opened = OpenRelative(handle_.Get(), name, GENERIC_READ, 0, errc::FileNotFound);
    if (!opened) return opened.error();
    OwnedHandle handle(*opened);
    auto info = InformationOf(handle.Get());
    if (!info) return info.error();
    if (HasFolderBit(info->attributes) || GetFileType(handle.Get()) != FILE_TYPE_DISK) {
      return Error::Runtime(errc::PathFileAccessError);
    }
    return ReadHandleAt(handle.Get(), offset, buffer);
  }

  std::optional<uint64_t> FileSize(std::string_view name) override {
    if (!IsEntry(name)) return std::nullopt;
    auto opened = OpenRelative(handle_.Get(), name, FILE_READ_ATTRIBUTES, 0, errc::FileNotFound);
    if (!opened) return std::nullopt;
    OwnedHandle handle(*opened);
    auto info = InformationOf(handle.Get());
    if (!info || HasFolderBit(info->attributes)) return std::nullopt;
    return info->size;
  }

  Expected<void> RemoveFile(std::string_view name, FileHandle& file) override {
    if (!IsEntry(name)) return Error::Runtime(errc::BadFileNameOrNumber);
    auto entry = OpenEntryOf(name, file, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (!entry) return entry.error();
    OwnedHandle handle(*entry);
    return DeleteThroughHandle(handle.Get());
  }

  Expected<std::unique_ptr<FolderHandle>> CreateFolder(std::string_view name) override {
    if (!IsEntry(name)) return Error::Runtime(errc::BadFileNameOrNumber);
    auto existing =
        OpenRelative(handle_.Get(), name, FILE_READ_ATTRIBUTES, FILE_OPEN_REPARSE_POINT, errc::FileNotFound);
    if (existing) {
      OwnedHandle handle(*existing);
      auto info = InformationOf(handle.Get());
      if (!info) return info.error();
      if (IsLink(info->attributes)) return Error::Runtime(errc::PathFileAccessError);
      if (!HasFolderBit(info->attributes)) return Error::Runtime(errc::FileAlreadyExists);
      return OpenFolder(name);
    }
    if (existing.error().number != errc::FileNotFound) return existing.error();
    // Made and opened in one call: the handle is the new folder, whatever takes its
    // name afterwards. Another program that made it first gives 58; then it is opened.
    auto made = OpenRelative(handle_.Get(), name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kDirectoryFile,
                             errc::PathNotFound, kCreate);
    if (!made) return made.error().number == errc::FileAlreadyExists ? CreateFolder(name) : made.error();
    OwnedHandle handle(*made);
    auto info = InformationOf(handle.Get());
    if (!info) return info.error();
    auto folder = std::make_unique<Win32FolderHandle>(handle.Release(), info->identity);
    return std::unique_ptr<FolderHandle>(std::move(folder));
  }

  Expected<std::unique_ptr<FileHandle>> CreateNewFile(std::string_view name,
                                                      std::span<const uint8_t> content) override {
    if (!IsEntry(name)) return Error::Runtime(errc::BadFileNameOrNumber);
    // FILE_CREATE fails on any entry there, a link included.
    auto made = OpenRelative(handle_.Get(), name, GENERIC_READ | GENERIC_WRITE | DELETE | READ_CONTROL,
                             kNonDirectoryFile, errc::PathNotFound, kCreate);
    if (!made) return made.error();
    OwnedHandle handle(*made);
    if (!WriteAllTo(handle.Get(), content) || !FlushFileBuffers(handle.Get())) {
      const DWORD code = GetLastError();
      (void)MarkForDeletion(handle.Get());
      return FromWin32Error(code);
    }
    auto info = InformationOf(handle.Get());
    if (!info) {
      (void)MarkForDeletion(handle.Get());
      return info.error();
    }
    auto file = std::make_unique<Win32FileHandle>(handle.Release(), info->identity);
    return std::unique_ptr<FileHandle>(std::move(file));
  }

  Expected<void> RenameFile(std::string_view from, std::string_view to, FileHandle& file) override {
    if (!IsEntry(from) || !IsEntry(to)) return Error::Runtime(errc::BadFileNameOrNumber);
    auto utf16 = base::text::Utf8ToUtf16(to);
    if (!utf16) return Error::Runtime(errc::BadFileNameOrNumber);
    auto entry = OpenEntryOf(from, file, DELETE | FILE_READ_ATTRIBUTES);
    if (!entry) return entry.error();
    OwnedHandle handle(*entry);
    // The file of this handle is renamed, relative to this folder, never over another.
    // FILE_RENAME_INFORMATION has FILE_RENAME_INFO's layout.
    const size_t nameBytes = utf16->size() * sizeof(wchar_t);
    std::vector<uint8_t> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = handle_.Get();
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(utf16->begin(), utf16->end(), reinterpret_cast<char16_t*>(rename->FileName));
    const auto setInformation = NtSetInformation();
    if (setInformation == nullptr) return Error::Runtime(errc::PathFileAccessError);
    IO_STATUS_BLOCK status{};
    const NTSTATUS result =
        setInformation(handle.Get(), &status, rename, static_cast<ULONG>(buffer.size()), kFileRenameInformation);
    if (result < 0) return FromWin32Error(DosErrorOf(result));
    return {};
  }

  Expected<std::string> CurrentPath() override {
    const std::wstring path = FinalPathOf(handle_.Get());
    if (path.empty()) return Error::Runtime(errc::PathNotFound);
    // Only a path that leads to this very folder now is its path (Wine keeps the name
    // a handle was opened with, even after the folder was moved).
    auto there = OpenFolderAt(path);
    if (!there || (*there)->Identity() != identity_) return Error::Runtime(errc::PathNotFound);
    return FromWide(path);
  }

  // The entry `name` opened with `access`, the link itself if it is one, when it is
  // the file `file` was opened on (75 when another has the name).
  Expected<HANDLE> OpenEntryOf(std::string_view name, FileHandle& file, ACCESS_MASK access) {
    const auto* opened = dynamic_cast<const Win32FileHandle*>(&file);
    if (opened == nullptr) return Error::Runtime(errc::PathFileAccessError);
    auto entry =
        OpenRelative(handle_.Get(), name, access, FILE_OPEN_REPARSE_POINT | kNonDirectoryFile, errc::FileNotFound);
    if (!entry) return entry.error();
    OwnedHandle handle(*entry);
    auto info = InformationOf(handle.Get());
    if (!info) return info.error();
    if (info->identity != opened->Identity()) return Error::Runtime(errc::PathFileAccessError);
    return handle.Release();
  }

  static Expected<std::unique_ptr<FolderHandle>> OpenFolderAt(const std::wstring& path) {
    // Without FILE_SHARE_DELETE: a folder the walk holds cannot be renamed or removed
    // beneath it.
    OwnedHandle handle(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_DIRECTORY) {
        return Error::Runtime(errc::PathNotFound);
      }
      return FromWin32Error(code);
    }
    auto info = InformationOf(handle.Get());
    if (!info) return info.error();
    if (!HasFolderBit(info->attributes)) return Error::Runtime(errc::PathNotFound);
    auto folder = std::make_unique<Win32FolderHandle>(handle.Release(), info->identity);
    return std::unique_ptr<FolderHandle>(std::move(folder));
  }

 private:
  OwnedHandle handle_;
  FileIdentity identity_;
};

class Win32FileLock final : public FileLock {
 public:
  explicit Win32FileLock(HANDLE handle) : handle_(handle) {}

 private:
  // Closing the handle releases the lock.
  OwnedHandle handle_;
};

}  // namespace

Expected<void> DeleteThroughHandle(void* entry) {
  auto info = InformationOf(entry);
  if (!info) return info.error();
  // Read-only files refuse the delete; the mark comes back if the delete fails.
  const bool readOnly = (info->attributes & FILE_ATTRIBUTE_READONLY) != 0;
  FILE_BASIC_INFO basic{};
  if (readOnly) {
    if (!GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof basic))
      return FromWin32Error(GetLastError());
    basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic)) return FromWin32Error(GetLastError());
  }
  if (!MarkForDeletion(entry)) {
    const DWORD code = GetLastError();
    if (readOnly) {
      basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
      (void)SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic);
    }
    return FromWin32Error(code);
  }
  return {};
}

Expected<std::unique_ptr<FolderHandle>> Files::OpenFolder(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  return Win32FolderHandle::OpenFolderAt(*wide);
}

std::string Files::FinalTarget(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return std::string(path);
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !IsLink(attributes)) return std::string(path);
  OwnedHandle handle(CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, kShareWithAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::string(path);
  const std::wstring final = FinalPathOf(handle.Get());
  return final.empty() ? std::string(path) : FromWide(final);
}

Expected<std::unique_ptr<FileLock>> Files::LockFile(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  OwnedHandle handle(CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, kShareWithAll, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) return FromWin32Error(GetLastError(), *wide);
  auto info = InformationOf(handle.Get());
  if (!info) return info.error();
  if (IsLink(info->attributes) || HasFolderBit(info->attributes) || GetFileType(handle.Get()) != FILE_TYPE_DISK) {
    return Error::Runtime(errc::PathFileAccessError);
  }
  // The whole range: waits (the handle is synchronous) until no other holder has it.
  OVERLAPPED whole{};
  if (!LockFileEx(handle.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    return FromWin32Error(GetLastError(), *wide);
  }
  auto lock = std::make_unique<Win32FileLock>(handle.Release());
  return std::unique_ptr<FileLock>(std::move(lock));
}

Expected<std::wstring> ReplaceableTarget(const std::wstring& path) {
  std::wstring target = path;
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && IsLink(attributes)) {
    OwnedHandle handle(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES, kShareWithAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // A link that leads nowhere does not choose where a new file goes.
    if (!handle) return Error::Runtime(errc::PathFileAccessError);
    target = FinalPathOf(handle.Get());
    if (target.empty()) return Error::Runtime(errc::PathFileAccessError);
    attributes = GetFileAttributesW(target.c_str());
  }
  if (attributes == INVALID_FILE_ATTRIBUTES) return target;
  if (HasFolderBit(attributes) || IsLink(attributes)) return Error::Runtime(errc::PathFileAccessError);
  // A device (NUL, CON, COM1) is never replaced by a file.
  OwnedHandle probe(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES, kShareWithAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (probe && GetFileType(probe.Get()) != FILE_TYPE_DISK) return Error::Runtime(errc::PathFileAccessError);
  return target;
}

bool ReplaceFileWaiting(const std::wstring& from, const std::wstring& to) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD code = GetLastError();
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt >= 100) {
      SetLastError(code);
      return false;
    }
    // A read-only target is refused before this point, so access denied here is
    // another program's open handle.
    Sleep(10);
  }
}

}  // namespace platform::win32
