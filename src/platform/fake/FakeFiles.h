// An in-memory file system with Windows semantics, scriptable by tests and demos.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace platform::fake {

/// Paths are absolute Windows paths, "C:\Kestrix\Signature.ZEQGuard": a drive letter
/// and colon, then names separated by '\\' (or '/'). Empty names and "." are skipped,
/// ".." goes up (never above the drive's root). There is no current folder: a relative
/// path fails with 76. Names are compared ignoring case (see FoldName) and keep the case
/// they were created with; names holding < > : " | ? * or control characters, invalid
/// UTF-8, NUL or an empty path fail with 52, as Windows refuses them.
///
/// Windows behaviour kept: read-only files refuse Delete, WriteAllAtomic and Append (70)
/// but can be renamed and read; the read-only bit of a folder protects nothing; a
/// locked file (see Lock) cannot be opened, replaced, deleted or renamed (70), and a
/// folder holding one cannot be renamed; new files get Archive; a file with no other
/// attribute reports Normal. ListFolder lists in NTFS's order: by name ignoring case
/// (code point order of the upper-cased names), never in creation order.
///
/// Links (see AddLink) are followed when a file is read, appended to, replaced with
/// WriteAllAtomic, sized, listed through or tested with IsDirectory; Exists,
/// GetAttributes, SetAttributes, Delete and Rename act on the link itself.
class FakeFiles final : public platform::Files {
 public:
  /// A machine with one empty drive, C:.
  FakeFiles();
  ~FakeFiles() override;
  FakeFiles(const FakeFiles&) = delete;
  FakeFiles& operator=(const FakeFiles&) = delete;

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
  /// Handles hold the entries themselves: a handle's folder or file stays what it
  /// was when opened, whatever is renamed, removed or put in its place.
  base::Expected<std::unique_ptr<FolderHandle>> OpenFolder(std::string_view path) override;
  std::string FinalTarget(std::string_view path) override;
  /// A lock this fake already holds on the file is refused (70): one thread cannot wait.
  base::Expected<std::unique_ptr<FileLock>> LockFile(std::string_view path) override;
  /// The last part of the path; without its extension while SetHideExtensions is on.
  std::string DisplayTitle(std::string_view path) const override;
  /// FoldName, the fake's own comparison.
  std::string EntryNameKey(std::string_view name) const override;
  /// Each drive's root (drive letter, colon, backslash) in letter order, or the list SetDriveRoots gave.
  std::vector<std::string> DriveRoots() override;
  /// Our PE reader, counted in versionReads.
  base::Expected<std::unique_ptr<VersionResource>> ReadVersionResource(std::string_view path) override;

  // --- Scripting -------------------------------------------------------------------

  /// Adds an empty drive (letter in either case); an existing drive is kept as it is.
  void AddDrive(char letter);
  /// The drive letters, upper case, in alphabetical order.
  std::vector<char> Drives() const;
  /// Makes DriveRoots give `roots` (a root without its drive stands for a drive that
  /// is not ready), or with none the drives again.
  void SetDriveRoots(std::optional<std::vector<std::string>> roots) { driveRoots_ = std::move(roots); }

  /// Creates or replaces a file with `content`, creating missing folders on the way.
  /// Fails like the Files operations for a bad path, a missing drive, a folder in the
  /// way or a locked or read-only file already there. No capacity limit applies.
  base::Expected<void> AddFile(std::string_view path, std::span<const uint8_t> content);
  base::Expected<void> AddFile(std::string_view path, std::string_view content);
  /// Creates a folder and any missing folders above it.
  base::Expected<void> AddFolder(std::string_view path);
  /// Creates a link (a symbolic link or junction) at `path` pointing to the absolute
  /// path `target`, which need not exist. Fails (58) when `path` exists.
  base::Expected<void> AddLink(std::string_view path, std::string_view target);

  /// Marks a file or folder as held open by another program without sharing: until
  /// Unlock, opening, replacing, deleting or renaming it fails with 70 (a folder
  /// cannot be opened for a walk by handles either).
  base::Expected<void> Lock(std::string_view path);
  /// Marks a file as held open by another program that shares reading only: until
  /// Unlock it can be read, but replacing, appending to, deleting or renaming it fails
  /// with 70 (the way Windows keeps a file that a program holds without
  /// FILE_SHARE_DELETE).
  base::Expected<void> HoldOpen(std::string_view path);
  /// Marks a file as made by another account, neither this program's nor an
  /// administrator's, until it is replaced.
  base::Expected<void> SetOtherOwner(std::string_view path);
  /// Ends Lock and HoldOpen.
  base::Expected<void> Unlock(std::string_view path);

  /// Limits the bytes of file content a drive holds; writes that would pass it fail
  /// with 61 and change nothing. None removes the limit.
  void SetDriveCapacity(char letter, std::optional<uint64_t> bytes);
  /// Bytes of file content stored on a drive (0 for a missing drive).
  uint64_t UsedBytes(char letter) const;

  /// The shell's "hide extensions" setting for DisplayTitle (off at first): on, a
  /// title loses its last ".extension" (a name that starts with its only dot keeps it).
  void SetHideExtensions(bool hide) { hideExtensions_ = hide; }

  /// How many version resources were read, by path or through a handle (a handle's
  /// stamp: the entry's own number, its size, and its count of appends as both times).
  int versionReads = 0;

  struct Node;

  /// For the folder handles: whether `node` is a drive's root, and whether `bytes`
  /// more fit on `drive` (61 when not).
  bool IsDriveRoot(const Node* node) const;
  base::Expected<void> CheckRoom(char drive, uint64_t bytes) const;

 private:
  struct Drive;
  struct Lookup;
  enum class Follow { Final, NotFinal };

  base::Expected<Lookup> Find(std::string_view path, Follow follow, int depth = 0);
  base::Expected<Node*> FindFileForRead(std::string_view path);
  base::Expected<void> CheckSpace(char drive, uint64_t adding, uint64_t freeing) const;
  base::Expected<void> MarkEntry(std::string_view path, const std::function<void(Node&)>& mark);

  std::map<char, std::unique_ptr<Drive>> drives_;
  /// The files LockFile holds; shared with the locks, which may outlive a call.
  std::shared_ptr<std::set<std::string>> heldLocks_ = std::make_shared<std::set<std::string>>();
  bool hideExtensions_ = false;
  std::optional<std::vector<std::string>> driveRoots_;
};

}  // namespace platform::fake
