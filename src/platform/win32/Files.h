// Files over the Windows W functions, with UTF-16 paths at the boundary.
#pragma once

#include "platform/Files.h"

namespace platform::win32 {

/// Paths are UTF-8, converted to UTF-16 for the W functions (never through the ANSI
/// code page), so every name the file system holds can be reached. Read-only protection
/// is checked by these calls themselves, so it holds under Wine running as root too.
/// Only disk files are read: devices and pipes (CON, \\.\ names) are refused (75).
class Files final : public platform::Files {
 public:
  char Separator() const override { return '\\'; }
  base::Expected<size_t> ReadAt(std::string_view path, uint64_t offset, std::span<uint8_t> buffer) override;
  base::Expected<std::vector<uint8_t>> ReadAll(std::string_view path) override;
  base::Expected<void> WriteAllAtomic(std::string_view path, std::span<const uint8_t> content) override;
  base::Expected<void> Append(std::string_view path, std::span<const uint8_t> content) override;
  bool Exists(std::string_view path) override;
  bool IsDirectory(std::string_view path) override;
  std::optional<uint32_t> GetAttributes(std::string_view path) override;
  base::Expected<void> SetAttributes(std::string_view path, uint32_t attributes) override;
  std::optional<uint64_t> FileSize(std::string_view path) override;
  base::Expected<void> Delete(std::string_view path) override;
  base::Expected<void> ForceDelete(std::string_view path) override;
  base::Expected<void> Rename(std::string_view from, std::string_view to) override;
  base::Expected<std::vector<DirectoryEntry>> ListFolder(std::string_view path) override;
  base::Expected<void> CreateFolder(std::string_view path) override;
  /// GetFileTitleW, which follows the user's setting for known extensions.
  std::string DisplayTitle(std::string_view path) const override;
  /// LCMapStringEx's upper case in the invariant locale, the simple mapping NTFS's
  /// table holds.
  std::string EntryNameKey(std::string_view name) const override;
  /// Handles opened with NtCreateFile relative to the folder's handle, reparse points
  /// not followed; files removed through a delete disposition on their own handle.
  base::Expected<std::unique_ptr<FolderHandle>> OpenFolder(std::string_view path) override;
  /// GetFinalPathNameByHandleW of what the link opens.
  std::string FinalTarget(std::string_view path) override;
  /// LockFileEx over the whole file.
  base::Expected<std::unique_ptr<FileLock>> LockFile(std::string_view path) override;
  /// GetLogicalDriveStringsW.
  std::vector<std::string> DriveRoots() override;
  /// GetFileVersionInfoW and VerQueryValueW.
  base::Expected<std::unique_ptr<VersionResource>> ReadVersionResource(std::string_view path) override;
  /// CreateFileW sharing reading only, a reparse point opened itself (and refused); the
  /// stamp: the serial of the volume mounted where the path lies, the file's index, size
  /// and times through the handle.
  base::Expected<std::unique_ptr<FileHandle>> OpenToDescribe(std::string_view path) override;
  /// GetShortPathNameW.
  base::Expected<std::string> ShortPath(std::string_view path) override;
};

/// Where WriteAllAtomic puts a file for `path`: the path itself, or the file a link
/// there names. A link that leads nowhere, a folder, a link to one or a device (NUL,
/// CON) is refused (75).
base::Expected<std::wstring> ReplaceableTarget(const std::wstring& path);

/// Reads up to buffer.size() bytes from `offset` of an open file (a HANDLE), in chunks
/// the system accepts; fewer at its end. `path` refines the error as FromWin32Error does.
base::Expected<size_t> ReadHandleAt(void* file, uint64_t offset, std::span<uint8_t> buffer,
                                    const std::wstring& path = {});

/// Moves `from` over `to`. While another program has `to` open (a reader, a scanner),
/// Windows refuses the replace; it is tried again for about a second before the
/// refusal stands. False with GetLastError set when it fails.
bool ReplaceFileWaiting(const std::wstring& from, const std::wstring& to);

/// Deletes the file or link of an open handle (opened with DELETE, FILE_READ_ATTRIBUTES
/// and FILE_WRITE_ATTRIBUTES, the link itself if it is one): a read-only mark is cleared
/// through the handle first and set again if the delete fails.
base::Expected<void> DeleteThroughHandle(void* entry);

/// Whether the owner of an open file (a HANDLE opened with READ_CONTROL) is the
/// account of this process's token, the Administrators group or the system account.
bool OwnedByUsOrAdministrators(void* file);

}  // namespace platform::win32
