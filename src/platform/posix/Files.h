// Files over POSIX calls: the Linux stand-in for the Windows file functions.
#pragma once

#include "platform/Files.h"

namespace platform::posix {

/// Paths are UTF-8 byte strings with '/' separators. Attributes are derived from the
/// mode and the name (see platform::Files::GetAttributes); read-only protection is
/// enforced by these calls themselves, so it holds for root as well. Only regular
/// files are read; a FIFO, device or socket is refused (75) and has no FileSize.
/// Rename refuses an existing target atomically with renameat2(RENAME_NOREPLACE); on
/// a file system without it, by a check before rename(2).
class Files final : public platform::Files {
 public:
  char Separator() const override { return '/'; }
  base::Expected<size_t> ReadAt(std::string_view path, uint64_t offset, std::span<uint8_t> buffer) override;
  base::Expected<std::vector<uint8_t>> ReadAll(std::string_view path) override;
  base::Expected<base::LargeBuffer> ReadAllLarge(std::string_view path) override;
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
  /// readdir's entry kinds; a status call only where the file system gives none.
  base::Expected<std::vector<DirectoryEntry>> ListFolderKinds(std::string_view path) override;
  /// A descriptor of the folder; names below it are opened with openat and O_NOFOLLOW.
  base::Expected<std::unique_ptr<FolderHandle>> OpenFolder(std::string_view path) override;
  std::string FinalTarget(std::string_view path) override;
  /// flock on the file, which is created when missing.
  base::Expected<std::unique_ptr<FileLock>> LockFile(std::string_view path) override;
  /// The mount points of /proc/self/mounts, less the kernel's own file systems.
  std::vector<std::string> DriveRoots() override;
  /// stat(2): device and inode, size, mtime and ctime.
  std::optional<FileStamp> Stamp(std::string_view path) override;
  /// open(2) with O_NOFOLLOW; the stamp is the descriptor's status at that moment.
  base::Expected<std::unique_ptr<FileHandle>> OpenToDescribe(std::string_view path) override;
};

/// A file handle that owns `fd`, an open regular file (for example one the kernel
/// opened for a permission request); FolderHandle::RemoveFile accepts it.
std::unique_ptr<FileHandle> FileHandleOfDescriptor(int fd);

}  // namespace platform::posix
