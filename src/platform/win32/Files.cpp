// Files over the Windows W functions; GetLastError mapped to run-time errors here.
#include "platform/win32/Files.h"

#include <algorithm>
#include <cwchar>

#include "base/win32/OwnedHandle.h"
#include "platform/win32/WidePath.h"

#include <windows.h>

namespace platform::win32 {
namespace {

using base::Error;
using base::Expected;
using base::win32::OwnedFindHandle;
using base::win32::OwnedHandle;
namespace errc = base::errc;

Error Runtime(int number) { return Error::Runtime(number); }
Error LastError(const std::wstring& path) { return FromWin32Error(GetLastError(), path); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The bits SetFileAttributesW accepts; the others describe the entry and are not set.
constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                            FILE_ATTRIBUTE_TEMPORARY;
constexpr DWORD kChunk = 1u << 20;

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

DWORD SettableOrNormal(DWORD attributes) {
  const DWORD settable = attributes & kSettable;
  return settable == 0 ? FILE_ATTRIBUTE_NORMAL : settable;
}

// The entry itself: a link keeps ReparsePoint and loses Directory, so that no walk
// mistakes it for a folder to enter.
uint32_t Reported(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) attributes &= ~FILE_ATTRIBUTE_DIRECTORY;
  return attributes;
}

// Opens an existing disk file for reading with full sharing, so that a file another
// program writes can still be scanned. Devices and pipes are refused.
Expected<void> OpenForRead(const std::wstring& path, OwnedHandle& out) {
  out.Reset(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return LastError(path);
  if (GetFileType(out.Get()) != FILE_TYPE_DISK) return Runtime(errc::PathFileAccessError);
  return {};
}

bool WriteFully(HANDLE file, std::span<const uint8_t> content) {
  size_t done = 0;
  while (done < content.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - done, kChunk));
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

std::wstring FolderOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  return path.substr(0, separator);
}

std::wstring TemporaryNameIn(const std::wstring& folder) {
  const std::wstring name = ToWide(TemporaryFileName(GetCurrentProcessId()));
  return folder.empty() ? name : folder + L"\\" + name;
}

}  // namespace

Expected<size_t> ReadHandleAt(void* file, uint64_t offset, std::span<uint8_t> buffer, const std::wstring& path) {
  constexpr auto kMaxOffset = static_cast<uint64_t>(INT64_MAX);
  size_t done = 0;
  while (done < buffer.size() && offset <= kMaxOffset - done) {
    const uint64_t at = offset + done;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(buffer.size() - done, kChunk));
    DWORD got = 0;
    if (!ReadFile(file, buffer.data() + done, chunk, &got, &position)) {
      const DWORD code = GetLastError();
      if (code == ERROR_HANDLE_EOF) break;
      return FromWin32Error(code, path);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

Expected<size_t> Files::ReadAt(std::string_view path, uint64_t offset, std::span<uint8_t> buffer) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  OwnedHandle file;
  if (auto opened = OpenForRead(*wide, file); !opened) return opened.error();
  return ReadHandleAt(file.Get(), offset, buffer, *wide);
}

Expected<std::vector<uint8_t>> Files::ReadAll(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  OwnedHandle file;
  if (auto opened = OpenForRead(*wide, file); !opened) return opened.error();
  std::vector<uint8_t> content;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0) content.reserve(static_cast<size_t>(size.QuadPart));
  // Read to the end rather than trusting the size: the file may grow meanwhile.
  std::vector<uint8_t> chunk(65536);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
      return LastError(*wide);
    }
    if (got == 0) break;
    content.insert(content.end(), chunk.begin(), chunk.begin() + got);
  }
  return content;
}

Expected<void> Files::WriteAllAtomic(std::string_view path, std::span<const uint8_t> content) {
  auto given = ToWidePath(path);
  if (!given) return given.error();
  auto wide = ReplaceableTarget(*given);
  if (!wide) return wide.error();
  const DWORD existing = GetFileAttributesW(wide->c_str());
  if (existing != INVALID_FILE_ATTRIBUTES) {
    if ((existing & FILE_ATTRIBUTE_DIRECTORY) != 0) return Runtime(errc::PathFileAccessError);
    if ((existing & FILE_ATTRIBUTE_READONLY) != 0) return Runtime(errc::PermissionDenied);
  }

  const std::wstring folder = FolderOf(*wide);
  std::wstring temporary;
  OwnedHandle file;
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    temporary = TemporaryNameIn(folder);
    file.Reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      const DWORD code = GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return FromWin32Error(code, *wide);
    }
  }
  if (!file) return Runtime(errc::PathFileAccessError);

  auto fail = [&](DWORD code) {
    file.Close();
    DeleteFileW(temporary.c_str());
    return Expected<void>(FromWin32Error(code, *wide));
  };
  if (!WriteFully(file.Get(), content)) return fail(GetLastError());
  // Without the flush a crash after the rename can leave an empty file in place of both.
  if (!FlushFileBuffers(file.Get())) return fail(GetLastError());
  if (!file.Close()) return fail(GetLastError());
  // The replacement keeps the hidden, system and archive marks of the file it replaces.
  if (existing != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(temporary.c_str(), SettableOrNormal(existing));
  if (!ReplaceFileWaiting(temporary, *wide)) {
    const DWORD code = GetLastError();
    DeleteFileW(temporary.c_str());
    return FromWin32Error(code, *wide);
  }
  return {};
}

Expected<void> Files::Append(std::string_view path, std::span<const uint8_t> content) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  const DWORD existing = GetFileAttributesW(wide->c_str());
  if (existing != INVALID_FILE_ATTRIBUTES) {
    if (IsFolder(existing)) return Runtime(errc::PathFileAccessError);
    if ((existing & FILE_ATTRIBUTE_READONLY) != 0) return Runtime(errc::PermissionDenied);
  }
  OwnedHandle file(
      CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return LastError(*wide);
  const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return Runtime(errc::PathFileAccessError);
  LARGE_INTEGER originalSize{};
  if (!GetFileSizeEx(file.Get(), &originalSize)) return LastError(*wide);
  if (!SetFilePointerEx(file.Get(), originalSize, nullptr, FILE_BEGIN)) return LastError(*wide);
  // Flushed like every other write: a line that was reported written must survive.
  if (!WriteFully(file.Get(), content) || !FlushFileBuffers(file.Get())) {
    const DWORD code = GetLastError();
    // A failed append leaves the file as it was, not with a partial record at its end.
    if (created) {
      file.Close();
      DeleteFileW(wide->c_str());
    } else if (SetFilePointerEx(file.Get(), originalSize, nullptr, FILE_BEGIN)) {
      SetEndOfFile(file.Get());
    }
    return FromWin32Error(code, *wide);
  }
  if (!file.Close()) return LastError(*wide);
  return {};
}

bool Files::Exists(std::string_view path) {
  auto wide = ToWidePath(path);
  return wide && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Files::IsDirectory(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return false;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<uint32_t> Files::GetAttributes(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return Reported(attributes);
}

Expected<void> Files::SetAttributes(std::string_view path, uint32_t attributes) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  // One handle of the entry itself (a link, never what it names): the attributes read
  // and the attributes set are this entry's.
  OwnedHandle entry(CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry) return LastError(*wide);
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(entry.Get(), FileBasicInfo, &basic, sizeof basic)) return LastError(*wide);
  constexpr DWORD kAsked =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  const DWORD wanted = (attributes & kAsked) | (basic.FileAttributes & kSettable & ~kAsked);
  basic.FileAttributes = wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted;
  // Times of 0 are left as they are.
  basic.CreationTime.QuadPart = 0;
  basic.LastAccessTime.QuadPart = 0;
  basic.LastWriteTime.QuadPart = 0;
  basic.ChangeTime.QuadPart = 0;
  if (!SetFileInformationByHandle(entry.Get(), FileBasicInfo, &basic, sizeof basic)) return LastError(*wide);
  return {};
}

std::optional<uint64_t> Files::FileSize(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return std::nullopt;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  // A link's own size is 0; the size that a read sees is the target's.
  OwnedHandle file(CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.Get(), &size)) return std::nullopt;
  return static_cast<uint64_t>(size.QuadPart);
}

Expected<void> Files::Delete(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError(*wide);
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && !IsFolder(attributes)) {
    return Runtime(errc::PermissionDenied);
  }
  return ForceDelete(path);
}

Expected<void> Files::ForceDelete(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  // One handle of the entry itself (a link, never what it names): the attributes
  // cleared and the file deleted are this entry's, whatever takes its name meanwhile.
  OwnedHandle entry(CreateFileW(wide->c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr));
  if (!entry) return LastError(*wide);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(entry.Get(), &info)) return LastError(*wide);
  if (IsFolder(info.dwFileAttributes)) return Runtime(errc::PathFileAccessError);
  return DeleteThroughHandle(entry.Get());
}

Expected<void> Files::Rename(std::string_view from, std::string_view to) {
  auto wideFrom = ToWidePath(from);
  if (!wideFrom) return wideFrom.error();
  auto wideTo = ToWidePath(to);
  if (!wideTo) return wideTo.error();
  // No MOVEFILE_REPLACE_EXISTING: the system itself refuses an existing target, atomically.
  // Write-through: the move is on disk before what follows it removes the other copy.
  if (!MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = GetLastError();
    return FromWin32Error(code, code == ERROR_PATH_NOT_FOUND ? *wideTo : *wideFrom);
  }
  return {};
}

Expected<std::vector<DirectoryEntry>> Files::ListFolder(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Runtime(errc::PathNotFound);
    return FromWin32Error(code, *wide);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Runtime(errc::PathNotFound);

  std::wstring pattern = *wide;
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAW found{};
  OwnedFindHandle search(FindFirstFileW(pattern.c_str(), &found));
  if (!search) {
    // A drive's root has no "." or "..": an empty one has nothing to find at all.
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return entries;
    return FromWin32Error(code, *wide);
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const uint32_t reported = Reported(found.dwFileAttributes);
    const uint64_t size = (reported & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0
                              ? 0
                              : (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    entries.push_back(DirectoryEntry{FromWide(name), reported, size});
  } while (FindNextFileW(search.Get(), &found));
  const DWORD code = GetLastError();
  if (code != ERROR_NO_MORE_FILES) return FromWin32Error(code, *wide);
  return entries;
}

Expected<void> Files::CreateFolder(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  if (CreateDirectoryW(wide->c_str(), nullptr)) return {};
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
    return Runtime(errc::FileAlreadyExists);
  }
  return FromWin32Error(code, *wide);
}

}  // namespace platform::win32
