// File and folder operations: the one way the program reaches the file system.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "base/LargeBuffer.h"
#include "platform/VersionResource.h"

namespace platform {

/// File attribute bits, with the values the Windows file system gives them.
namespace attr {
inline constexpr uint32_t ReadOnly = 0x1;
inline constexpr uint32_t Hidden = 0x2;
inline constexpr uint32_t System = 0x4;
inline constexpr uint32_t Directory = 0x10;
inline constexpr uint32_t Archive = 0x20;
inline constexpr uint32_t Normal = 0x80;
/// A symbolic link or junction: never followed by a folder walk.
inline constexpr uint32_t ReparsePoint = 0x400;
}  // namespace attr

/// One entry of a folder listing ("." and ".." are never listed).
struct DirectoryEntry {
  std::string name;     ///< the entry's own name, UTF-8
  uint32_t attributes;  ///< attr:: bits; a link has ReparsePoint and is not reported as Directory
  uint64_t size;        ///< bytes; 0 for folders
  bool IsDirectory() const { return (attributes & attr::Directory) != 0; }
  bool IsLink() const { return (attributes & attr::ReparsePoint) != 0; }
};

/// What names one file or folder on its volume, whatever its path: two handles reach
/// the same entry exactly when their identities are equal.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// What changes whenever a file is written or replaced (see Files::Stamp).
struct FileStamp {
  FileIdentity identity;
  uint64_t size = 0;
  /// The times of its last content change and last status change, in nanoseconds
  /// since 1 January 1970 (UTC).
  int64_t modified = 0;
  int64_t changed = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// The bytes of a whole file, read-only, valid for as long as this object lives.
class FileView {
 public:
  virtual ~FileView() = default;
  virtual std::span<const uint8_t> Bytes() const = 0;
  /// A hint that the bytes from `offset` on, `length` of them, are all about to be read:
  /// a mapping asks for them in one call rather than a fault at a time. Nothing
  /// changes where the bytes are in memory already.
  virtual void WillReadAll(size_t offset, size_t length) const {
    (void)offset;
    (void)length;
  }
};

/// A regular file opened for reading. Reads reach the file that was opened, whatever
/// happens to its name afterwards (renamed, replaced, its folder swapped for a link).
class FileHandle {
 public:
  virtual ~FileHandle() = default;
  /// The whole file as it is now. On Linux the file is mapped: nothing is read until a
  /// byte is touched, and the memory is the system's file cache; a file that another
  /// account could change in place is read into memory instead (a mapped page that
  /// its file no longer reaches ends the program). On Windows, where a mapped file
  /// cannot be replaced until every view of it is gone (and the program keeps its view
  /// while another one replaces the file), and in the fake, the file is read into
  /// memory. An empty file gives an empty view. Fails like ReadAt.
  virtual base::Expected<std::unique_ptr<FileView>> Map();
  /// Reads like Files::ReadAt.
  virtual base::Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) = 0;
  /// The file's size in bytes now.
  virtual base::Expected<uint64_t> Size() = 0;
  /// True when the file belongs to the account this program runs as or to the
  /// system's administrators (root on Linux; Administrators or SYSTEM on Windows).
  /// A file in a folder other accounts may write can have been put there by any of
  /// them: a caller that lets its content decide where to write asks this first.
  /// False when the owner cannot be read.
  virtual bool OwnedByUsOrAdministrators() = 0;
  /// The file that was opened, as FolderHandle::Identity names entries (and
  /// ProcessHandle::ImageIdentity the file a program runs).
  virtual FileIdentity Identity() const = 0;
  /// The stamp of the file that was opened, read through the handle as it was opened
  /// (on Windows the volume is the serial of the one mounted where the path lies: asking
  /// it of each handle is slow under Wine); none where the handle gives none (only
  /// handles of Files::OpenToDescribe give one).
  virtual std::optional<FileStamp> Stamp() { return std::nullopt; }
  /// The version resource of the file that was opened, as Files::ReadVersionResource
  /// reads one: our PE reader through this handle, and on Windows (for a handle of
  /// Files::OpenToDescribe) the system's version API by the name the handle holds, which
  /// then cannot lead to another file. Fails (75) for a file without one.
  virtual base::Expected<std::unique_ptr<VersionResource>> ReadVersionResource();
};

/// An open folder. Every name given to it is one entry of this folder: a name that
/// IsEntryName refuses is 52. Opening through it never follows a link,
/// so a walk that descends by handles stays inside the tree it began in, however the
/// tree is changed meanwhile (a folder renamed, or swapped for a link to elsewhere).
class FolderHandle {
 public:
  virtual ~FolderHandle() = default;
  /// The entries as Files::ListFolderKinds gives them.
  virtual base::Expected<std::vector<DirectoryEntry>> ListKinds() = 0;
  /// The entries as ListKinds gives them, and the size of each regular file sure: the
  /// entry's own (a link's is 0, never its target's). Where the listing holds sizes
  /// (Windows, the fake) this is ListKinds; on Linux it adds a status call per file.
  virtual base::Expected<std::vector<DirectoryEntry>> ListWithSizes() { return ListKinds(); }
  /// A subfolder. A link (to a folder or not) is refused (75); a missing name is 76,
  /// a file 76.
  virtual base::Expected<std::unique_ptr<FolderHandle>> OpenFolder(std::string_view name) = 0;
  /// The folder this one is in, as the file system sees it now: a caller that must be
  /// sure it is the folder it came from compares Identity. The root of a drive or
  /// file system has none (76).
  virtual base::Expected<std::unique_ptr<FolderHandle>> OpenParent() = 0;
  virtual FileIdentity Identity() const = 0;
  /// A regular file of this folder, opened for reading without following a link: a
  /// link, folder, device or pipe is refused (75); a missing name is 53, a locked
  /// file or one without rights 70.
  virtual base::Expected<std::unique_ptr<FileHandle>> OpenFile(std::string_view name) = 0;
  /// Reads an entry like Files::ReadAt, following a link at the name (the one place a
  /// handle follows links: a walk fingerprints what a link names, as the shell would open it).
  virtual base::Expected<size_t> ReadAt(std::string_view name, uint64_t offset, std::span<uint8_t> buffer) = 0;
  /// An entry's size like Files::FileSize (through a link: its target's).
  virtual std::optional<uint64_t> FileSize(std::string_view name) = 0;
  /// Removes the entry `name` when it still is the file `file` was opened on, even
  /// when it is read-only. Another file under that name now is refused (75) and left
  /// alone; a locked file, one held open by another program that shares no delete, a
  /// folder without write rights or an immutable file fail (70) and stay. Nothing is
  /// changed on the way: Windows clears the read-only mark through the handle that
  /// deletes (and sets it again if the delete fails); Linux needs no right on the
  /// file itself to remove it.
  virtual base::Expected<void> RemoveFile(std::string_view name, FileHandle& file) = 0;

  /// The subfolder `name`, made when missing, then opened as OpenFolder opens it: a
  /// link in its place is refused (75) and never followed; a file or any other entry
  /// there is 58; no right to make it 70.
  virtual base::Expected<std::unique_ptr<FolderHandle>> CreateFolder(std::string_view name) = 0;
  /// A new regular file `name` in this folder holding `content`, flushed to the disk,
  /// and a handle that reads it. Never made through a link nor over an entry already
  /// there, whatever it is (58). On failure (61 disk full, 70 no rights) nothing is
  /// left under the name.
  virtual base::Expected<std::unique_ptr<FileHandle>> CreateNewFile(std::string_view name,
                                                                    std::span<const uint8_t> content) = 0;
  /// Renames the entry `from` of this folder to `to` in it, when `from` still is the
  /// file `file` was opened on: another file under that name is refused (75) and left
  /// alone. Never over an entry already there (58). Where the system renames only by
  /// name (Linux), the name `to` is checked afterwards: a file swapped in between is
  /// reported (75), never taken for this one.
  virtual base::Expected<void> RenameFile(std::string_view from, std::string_view to, FileHandle& file) = 0;
  /// The folder's full path as the system names it now, wherever it was moved since it
  /// was opened; 76 when it has none (it was removed) or the system cannot tell (Wine
  /// keeps the name a folder was opened with): a path is given only when it leads to
  /// this very folder.
  virtual base::Expected<std::string> CurrentPath() = 0;
};

/// An exclusive lock held until this object is destroyed (see Files::LockFile).
class FileLock {
 public:
  virtual ~FileLock() = default;
};

/// Paths are UTF-8 texts in the platform's own form (drive and backslashes on
/// Windows and in the fake, slashes on Linux). Failures are base::Error values whose
/// numbers are the run-time errors the program reports: 53 file not found,
/// 76 path not found, 70 permission denied, 75 path/file access error, 61 disk full,
/// 58 file already exists, 52 bad file name (an empty path, a NUL inside it, or on
/// Windows text that is not UTF-8). A file held open by another program without
/// sharing is 70, like missing rights. A folder given where a file is expected is 75.
class Files {
 public:
  virtual ~Files() = default;

  /// The separator between a folder and a name: '\\' on Windows and in the fake, '/' on Linux.
  virtual char Separator() const = 0;

  /// Reads up to buffer.size() bytes from `offset`; returns how many were read (fewer
  /// at the end of the file, 0 at or beyond it). Fails when the file cannot be opened
  /// for reading (missing, a folder, locked, no rights) or the read fails. Nothing is
  /// waited on: pipes and sockets are refused (75); a Linux character device that
  /// answers at once (/dev/zero) is read like a file, one that would block is refused.
  virtual base::Expected<size_t> ReadAt(std::string_view path, uint64_t offset, std::span<uint8_t> buffer) = 0;

  /// The whole content of a file.
  virtual base::Expected<std::vector<uint8_t>> ReadAll(std::string_view path) = 0;

  /// The whole content of a file like ReadAll, in a LargeBuffer of exactly its size:
  /// for a large file read whole at start-up, where the memory taken costs more than
  /// the reading. Fails like ReadAll.
  virtual base::Expected<base::LargeBuffer> ReadAllLarge(std::string_view path);

  /// Replaces (or creates) the file with `content` atomically: the bytes go to a
  /// temporary file in the same folder, which is then renamed over the target. On any
  /// failure the target is unchanged and no temporary file is left behind. A link at
  /// the path is resolved: the file it names is replaced in that file's own folder and
  /// the link stays. Only a regular file is ever replaced: a folder, a device, a FIFO
  /// or a socket at the path, or a link that leads to none of those or to nothing, is
  /// refused (75) and left alone. A read-only target is a failure (70), and so is a
  /// file this program may not write (on Linux, whatever its folder allows); a
  /// missing folder is 76. The new file keeps the marks of the one it replaces
  /// (attributes on Windows, permissions on Linux but for setuid and setgid).
  virtual base::Expected<void> WriteAllAtomic(std::string_view path, std::span<const uint8_t> content) = 0;

  /// Appends bytes at the end of a file, creating it when missing. A read-only file is
  /// refused (70); a failed append leaves the file as it was.
  virtual base::Expected<void> Append(std::string_view path, std::span<const uint8_t> content) = 0;

  /// True when a file, folder or link exists at the path (a link counts even when
  /// its target is gone).
  virtual bool Exists(std::string_view path) = 0;

  /// True when the path names an existing folder. Follows links: true for a link to a
  /// folder, which can be listed through its name.
  virtual bool IsDirectory(std::string_view path) = 0;

  /// The attr:: bits of a file or folder; none when it does not exist. They describe
  /// the entry itself: a link has ReparsePoint and never Directory. On Linux
  /// ReadOnly means no write permission for the owner, Hidden a name starting with '.'.
  virtual std::optional<uint32_t> GetAttributes(std::string_view path) = 0;

  /// Sets ReadOnly, Hidden, System and Archive as given (other bits are ignored), on
  /// the entry at the path itself, never on what a link there names. For the program's
  /// own files (its database, log and quarantine items), whose folders only it writes:
  /// a file found in a folder others can write is never changed by path, since the
  /// folders on the way can be swapped for links; such a file is removed through
  /// FolderHandle::RemoveFile, which needs no attribute change.
  /// Linux keeps only ReadOnly: setting it removes every write permission, clearing it
  /// gives the owner's back; the mode is changed through a handle of the entry, and a
  /// file whose mode changes loses its setuid and setgid bits. A link there has no
  /// permissions, so ReadOnly on it fails (75).
  virtual base::Expected<void> SetAttributes(std::string_view path, uint32_t attributes) = 0;

  /// The size of a file in bytes (through a link: its target's); none when it does not
  /// exist or is a folder.
  virtual std::optional<uint64_t> FileSize(std::string_view path) = 0;

  /// Deletes a file. A read-only file is refused (70), on every platform alike; a
  /// folder is refused (75); a link is removed, never its target.
  virtual base::Expected<void> Delete(std::string_view path) = 0;

  /// Deletes a file even when it is read-only, acting on the entry at the path itself
  /// (a link is removed, never its target). Windows clears the read-only mark through
  /// the handle that deletes; Linux needs no right on the file to remove it and changes
  /// none. A missing or locked file fails; a file that survives keeps its read-only mark.
  virtual base::Expected<void> ForceDelete(std::string_view path) = 0;

  /// Renames a file or folder; an existing target is a failure (58) and is left untouched.
  /// A missing source is 53, a missing target folder 76; another drive or file system,
  /// or a folder into itself, is 75. A read-only file can be renamed.
  virtual base::Expected<void> Rename(std::string_view from, std::string_view to) = 0;

  /// The entries of a folder, in the file system's order. Fails (76) for a missing
  /// folder or a path that is not a folder. Links are listed, never entered. On Linux
  /// a name is the bytes the file system holds, so that it always joins back to a path.
  virtual base::Expected<std::vector<DirectoryEntry>> ListFolder(std::string_view path) = 0;

  /// Creates a folder (its parent must exist, else 76). An existing folder is success;
  /// a file in the way is 58.
  virtual base::Expected<void> CreateFolder(std::string_view path) = 0;

  /// The entries of a folder as ListFolder gives them, but of the attributes only the
  /// Directory and ReparsePoint bits are sure, and sizes may be 0: a walk that needs no
  /// more is spared a status call per entry where the system lists the kinds (Linux).
  /// Fails like ListFolder.
  virtual base::Expected<std::vector<DirectoryEntry>> ListFolderKinds(std::string_view path) {
    return ListFolder(path);
  }

  /// The path that a chain of links at `path` leads to (a relative target taken from
  /// its link's folder); `path` itself when it is no link or the chain cannot be
  /// followed. Only the last name is resolved, as WriteAllAtomic resolves it.
  virtual std::string FinalTarget(std::string_view path) { return std::string(path); }

  /// Holds an exclusive lock on the file at `path` (created, empty, when missing)
  /// until the returned object is destroyed, waiting while another holder has it:
  /// another program, or another lock taken by this one. It guards a read-modify-write
  /// of a file beside it, which is replaced by rename and so cannot carry the lock
  /// itself. A path that is a link or not a regular file is refused (75). The fake
  /// cannot wait: a lock it already holds fails (70). Platforms without locks refuse (75).
  virtual base::Expected<std::unique_ptr<FileLock>> LockFile(std::string_view path);

  /// Opens a folder for a walk by handles. Links in `path` itself are followed (the
  /// caller named it); below it, FolderHandle follows none. Fails like ListFolder (76
  /// for a missing folder or a file, 70 without rights). A platform without handles
  /// of its own gets one that joins names to the folder's path, which cannot tell a
  /// swapped folder from the one it opened.
  virtual base::Expected<std::unique_ptr<FolderHandle>> OpenFolder(std::string_view path);

  /// The form in which this file system tells the names of one folder's entries apart:
  /// two names reach the same entry exactly when their keys are equal. Linux compares
  /// names byte for byte (the key is the name); Windows and the fake compare them
  /// without case (each character upper-cased as the volume does).
  virtual std::string EntryNameKey(std::string_view name) const { return std::string(name); }

  /// The name of a file as the shell shows it to the user, without its folder: on
  /// Windows GetFileTitle's answer (without the extension when the user hides known
  /// extensions); elsewhere the last part of the path. Never fails: when the system
  /// gives no title, the last part of the path serves.
  virtual std::string DisplayTitle(std::string_view path) const;

  /// The root of every drive of the machine, the form a file name joins to: on Windows
  /// the logical drives (C:\ and E:\ with their backslash; fixed, removable, network and optical alike,
  /// ready or not), on Linux the mount points of file systems that hold files ("/",
  /// "/media/usb"), in the fake its drives. Empty when the system gives no list.
  virtual std::vector<std::string> DriveRoots() { return {}; }

  /// The version resource of an executable file: on Windows the system's version
  /// API; elsewhere our own reader of the PE resource section (pe::ExtractVersionBlock),
  /// so that Windows programs are described on Linux too. Fails (53) for a missing
  /// file, (75) for a file without a version resource (no PE image, none in it).
  virtual base::Expected<std::unique_ptr<VersionResource>> ReadVersionResource(std::string_view path);

  /// The stamp of the file at `path` (a link followed), so that a caller can tell that
  /// it changed without reading it; none when nothing is there, and on platforms that
  /// give no stamps (all but Linux), where a caller compares the content instead.
  virtual std::optional<FileStamp> Stamp(std::string_view) { return std::nullopt; }

  /// The regular file at `path` opened for reading, to describe it through the handle:
  /// its stamp, version resource and bytes all come from the one file opened. A link at
  /// the last name is not followed: a link, folder, device or pipe there is refused (75),
  /// a missing file is 53. Windows shares the file for reading only while the handle
  /// lives, so that no one can write, rename or delete it meanwhile and the version API,
  /// which reads by name, reads this very file. Cheaper than OpenFileAt, which opens the
  /// folder first, where the system has a call for it (Linux, Windows).
  virtual base::Expected<std::unique_ptr<FileHandle>> OpenToDescribe(std::string_view path);

  /// The short (8.3) form of an existing path: on Windows GetShortPathName's answer
  /// at whatever length it has; elsewhere, where names have no short form, the path
  /// itself. Fails (53) when nothing exists at the path.
  virtual base::Expected<std::string> ShortPath(std::string_view path);
};

/// Reads a whole file through its handle, refusing (with `tooLarge`) one of more than
/// `limit` bytes before its content is read.
base::Expected<std::vector<uint8_t>> ReadAllFrom(FileHandle& file, uint64_t limit, const base::Error& tooLarge);

/// The regular file at `path`, opened for reading in its folder: the links of the
/// folder part are followed (the caller named them), a link at the last name is not.
/// A link, folder, device or pipe there is refused (75), a missing file is 53, a
/// missing folder 76; a path without a folder part is taken from the current folder.
base::Expected<std::unique_ptr<FileHandle>> OpenFileAt(Files& files, std::string_view path);

/// Temporary files that the program writes (WriteAllAtomic's, the quarantine's staging
/// files) are named ".kx-<writer's process id>-<anything>.tmp". The id in such a name,
/// or none for any other name.
std::optional<uint32_t> TemporaryFileOwner(std::string_view name);
/// A temporary file's name for the process `writerId`, in the form TemporaryFileOwner
/// reads: no other writer picks it (a random part drawn once per process and a count),
/// and nobody can guess it ahead to leave a link waiting under it.
std::string TemporaryFileName(uint32_t writerId);

/// True for a name that FolderHandle accepts: not empty, neither `separator` nor '/'
/// nor NUL in it, not "." or "..".
bool IsEntryName(std::string_view name, char separator);

/// `path` with `separator` at its end (added only when missing); the empty path gives the
/// separator alone.
std::string WithTrailingSeparator(std::string_view path, char separator);
/// `folder` + separator + `name`, with no doubled separator when `folder` already ends in
/// one; the empty folder gives `name` alone.
std::string JoinPath(const Files& files, std::string_view folder, std::string_view name);

/// True where paths are Windows paths: '\\' between components ('/' accepted too),
/// drive letters, names that compare ignoring case. False on Linux.
bool WindowsPaths(const Files& files);
/// Where the last component of `path` starts: after its last separator, or 0.
size_t FileNameStart(const Files& files, std::string_view path);
/// The last component of `path` (all of it when it has no separator).
std::string_view FileName(const Files& files, std::string_view path);
/// `path` without its last component and the separator before it; empty when it has no
/// separator or only the one at its start.
std::string_view FolderOf(const Files& files, std::string_view path);
/// The folder that holds the last component of `path`, as a path that opens it: a root
/// keeps its separator ("/", "C:\"); empty when `path` has no separator.
std::string HoldingFolder(const Files& files, std::string_view path);
/// `path` as a folder to open (HoldingFolder, "." for a bare name) and the name in it.
struct FolderAndName {
  std::string folder;
  std::string name;
};
FolderAndName SplitForOpening(const Files& files, std::string_view path);
/// True for a full path by the platform's rule: "/…" on Linux; "C:\…" or
/// "\\server\share…" on Windows (not "C:name", which is relative to a drive's
/// current folder).
bool IsFullPath(const Files& files, std::string_view path);
/// The length of the root of a full path: "/", "C:\", or "\\server\share\" (all of
/// it when the share has no separator after it).
size_t RootLength(const Files& files, std::string_view path);
/// True when `a` and `b` are the same path by the platform's rule: on Windows ASCII
/// letters compare ignoring case; on Linux the bytes must be equal.
bool SamePath(const Files& files, std::string_view a, std::string_view b);

}  // namespace platform
