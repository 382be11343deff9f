// Files over POSIX calls: errno mapped to the run-time error numbers at this boundary.
#include "platform/posix/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/Descriptor.h"
#include "platform/posix/ReadEntries.h"

namespace platform::posix {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

Error Runtime(int number) { return Error::Runtime(number); }

// The path as the C calls need it; none for an empty path or one with a NUL inside,
// which the C calls would silently cut short to name some other file.
std::optional<std::string> ToCPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

std::string ParentOf(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const size_t slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string_view BaseNameOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsHiddenName(std::string_view name) { return name.size() > 1 && name[0] == '.' && name != ".."; }

uint32_t AttributesOf(const struct stat& st, std::string_view name) {
  uint32_t a = 0;
  if (S_ISLNK(st.st_mode)) {
    a |= attr::ReparsePoint;
  } else {
    if (S_ISDIR(st.st_mode)) a |= attr::Directory;
    if ((st.st_mode & S_IWUSR) == 0) a |= attr::ReadOnly;
  }
  if (IsHiddenName(name)) a |= attr::Hidden;
  return a == 0 ? attr::Normal : a;
}

bool IsReadOnlyFile(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO in a scanned folder from
// hanging the caller; anything but a regular file (folder, device, FIFO, socket) is
// refused, since reading it is never what a caller of these functions means.
// Opens a regular file for reading; `size` receives its size at the time of opening.
Expected<void> OpenRegularForRead(const std::string& path, Descriptor& fd, uint64_t& size) {
  fd.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return FromErrno(errno, path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return FromErrno(errno, path);
  if (!S_ISREG(st.st_mode)) return Runtime(errc::PathFileAccessError);
  size = static_cast<uint64_t>(st.st_size);
  return {};
}

std::string TemporaryNameIn(const std::string& folder) {
  const std::string name = TemporaryFileName(static_cast<uint32_t>(::getpid()));
  // Appended step by step: GCC 12 warns falsely (-Wrestrict) on "/" + std::string&&.
  std::string path = folder;
  if (path != "/") path += '/';
  path += name;
  return path;
}

// The path a chain of links at `path` leads to; `path` itself when it is no link.
// A relative target is taken from the link's own folder.
Expected<std::string> ResolveFinalLink(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return Runtime(errc::PathFileAccessError);
    target.resize(static_cast<size_t>(n));
    if (target.empty()) return Runtime(errc::PathFileAccessError);
    if (target[0] != '/') {
      std::string folder = ParentOf(current);
      if (folder != "/") folder += '/';
      target = folder + target;
    }
    current = std::move(target);
  }
  // As the system gives up on a longer chain (ELOOP).
  return Runtime(errc::PathFileAccessError);
}

// Flushes a folder's entries (a rename or a new file in it) to the disk.
void SyncFolder(const std::string& folder) {
  Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) (void)::fsync(dir.get());
}

// Reads the rest of a file into `content` (a std::vector or a base::LargeBuffer), to
// its end rather than trusting `size`: the file may grow meanwhile. One byte more
// than the size lets the read that finds the end need no second buffer.
template <typename Buffer>
Expected<void> ReadToEnd(int fd, const std::string& path, uint64_t size, Buffer& content) {
  content = Buffer(static_cast<size_t>(size) + 1);
  size_t used = 0;
  for (;;) {
    if (used == content.size()) {
      Buffer larger(content.size() * 2);
      std::memcpy(larger.data(), content.data(), used);
      content = std::move(larger);
    }
    const ssize_t n = ::read(fd, content.data() + used, content.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno, path);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  if constexpr (std::is_same_v<Buffer, base::LargeBuffer>) {
    content.Shrink(used);
  } else {
    content.resize(used);
  }
  return {};
}

}  // namespace

Error ErrnoError(int err, int missing) {
  switch (err) {
    case ENOENT: return Runtime(missing);
    case ENOTDIR:
    case ELOOP: return Runtime(errc::PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return Runtime(errc::PermissionDenied);
    case ENOSPC:
    case EDQUOT: return Runtime(errc::DiskFull);
    case EEXIST: return Runtime(errc::FileAlreadyExists);
    default: return Runtime(errc::PathFileAccessError);
  }
}

// ENOENT means "file not found" only when the folder part exists; otherwise the
// path itself is wrong, which Windows reports as "path not found".
Error FromErrno(int err, const std::string& path) {
  if (err != ENOENT) return ErrnoError(err, errc::FileNotFound);
  return Runtime(FolderExists(ParentOf(path)) ? errc::FileNotFound : errc::PathNotFound);
}

Expected<size_t> ReadAtDescriptor(int fd, uint64_t offset, std::span<uint8_t> buffer, int missing) {
  constexpr auto kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  if (buffer.empty() || offset > kMaxOffset) return size_t{0};
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer.size(), kMaxOffset - offset));
  for (;;) {
    const ssize_t n = ::pread(fd, buffer.data(), wanted, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    if (errno == EISDIR || errno == ESPIPE || errno == EAGAIN || errno == EINVAL) {
      return Runtime(errc::PathFileAccessError);
    }
    return ErrnoError(errno, missing);
  }
}

Expected<size_t> Files::ReadAt(std::string_view path, uint64_t offset, std::span<uint8_t> buffer) {
  const auto cpath = ToCPath(path);
  if (!cpath) return Runtime(errc::BadFileNameOrNumber);
  // A folder walk fingerprints every file it meets, so this path takes the fewest
  // system calls: open, one positioned read, close. What is not a regular file fails
  // that read (a folder with EISDIR, a FIFO with ESPIPE; O_NONBLOCK keeps a FIFO or a
  // terminal from blocking); a short read of a regular file is its end.
  Descriptor fd(::open(cpath->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return FromErrno(errno, *cpath);
  return ReadAtDescriptor(fd.get(), offset, buffer, errc::FileNotFound);
}

std::optional<FileStamp> Files::Stamp(std::string_view path) {
  const auto cpath = ToCPath(path);
  struct stat st {};
  if (!cpath || ::stat(cpath->c_str(), &st) != 0) return std::nullopt;
  constexpr int64_t kBillion = 1'000'000'000;
  return FileStamp{{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
                   static_cast<uint64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * kBillion + st.st_mtim.tv_nsec,
                   static_cast<int64_t>(st.st_ctim.tv_sec) * kBillion + st.st_ctim.tv_nsec};
}

Expected<std::vector<uint8_t>> Files::ReadAll(std::string_view path) {
  const auto cpath = ToCPath(path);
  if (!cpath) return Runtime(errc::BadFileNameOrNumber);
  Descriptor fd(-1);
  uint64_t size = 0;
  if (auto opened = OpenRegularForRead(*cpath, fd, size); !opened) return opened.error();
  std::vector<uint8_t> content;
  if (auto read = ReadToEnd(fd.get(), *cpath, size, content); !read) return read.error();
  return content;
}

Expected<base::LargeBuffer> Files::ReadAllLarge(std::string_view path) {
  const auto cpath = ToCPath(path);
  if (!cpath) return Runtime(errc::BadFileNameOrNumber);
  Descriptor fd(-1);
  uint64_t size = 0;
  if (auto opened = OpenRegularForRead(*cpath, fd, size); !opened) return opened.error();
  base::LargeBuffer content;
  if (auto read = ReadToEnd(fd.get(), *cpath, size, content); !read) return read.error();
  return content;
}

Expected<void> Files::WriteAllAtomic(std::string_view path, std::span<const uint8_t> content) {
  const auto given = ToCPath(path);
  if (!given) return Runtime(errc::BadFileNameOrNumber);
  // A link is resolved, so that the file it names is replaced in its own folder and
  // the link stays a link.
  auto resolved = ResolveFinalLink(*given);
  if (!resolved) return resolved.error();
  const std::string* cpath = &*resolved;
  struct stat target {};
  const bool exists = ::lstat(cpath->c_str(), &target) == 0;
  // A device, FIFO or socket is never replaced by a file, and a link that leads
  // nowhere does not choose where a new file goes.
  if (exists && !S_ISREG(target.st_mode)) return Runtime(errc::PathFileAccessError);
  if (!exists && *cpath != *given) return Runtime(errc::PathFileAccessError);
  // rename(2) would replace a read-only file without a word; Windows refuses it. A
  // file this process may not write is read-only to it, whatever its folder allows.
  if (exists && (IsReadOnlyFile(target) || ::faccessat(AT_FDCWD, cpath->c_str(), W_OK, AT_EACCESS) != 0)) {
    return Runtime(errc::PermissionDenied);
  }

  const std::string folder = ParentOf(*cpath);
  std::string temporary;
  Descriptor fd(-1);
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temporary = TemporaryNameIn(folder);
    fd.Reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid() && errno != EEXIST) return FromErrno(errno, *cpath);
  }
  if (!fd.valid()) return Runtime(errc::PathFileAccessError);

  auto fail = [&](int err) {
    fd.Close();
    ::unlink(temporary.c_str());
    return Expected<void>(FromErrno(err, *cpath));
  };
  if (!WriteFully(fd.get(), content)) return fail(errno);
  // The replacement keeps the permissions of the file it replaces, but is no program
  // to run with its owner's rights: setuid and setgid are not carried over.
  if (exists && S_ISREG(target.st_mode)) (void)::fchmod(fd.get(), target.st_mode & 01777);
  // Without fsync a crash after the rename can leave an empty file in place of both.
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (!fd.Close()) return fail(errno);
  if (::rename(temporary.c_str(), cpath->c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    return FromErrno(err, *cpath);
  }
  // Make the rename itself durable; the replace has happened, so a failure here is not reported.
  SyncFolder(folder);
  return {};
}

Expected<void> Files::Append(std::string_view path, std::span<const uint8_t> content) {
  const auto cpath = ToCPath(path);
  if (!cpath) return Runtime(errc::BadFileNameOrNumber);
  struct stat st {};
  const bool existed = ::stat(cpath->c_str(), &st) == 0;
  // Opening a device can act on it; what is not a regular file is never opened here.
  if (existed && !S_ISREG(st.st_mode)) return Runtime(errc::PathFileAccessError);
  if (existed && IsReadOnlyFile(st)) return Runtime(errc::PermissionDenied);
  Descriptor fd(::open(cpath->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
  if (!fd.valid()) return FromErrno(errno, *cpath);
  if (::fstat(fd.get(), &st) != 0) return FromErrno(errno, *cpath);
  if (!S_ISREG(st.st_mode)) return Runtime(errc::PathFileAccessError);
  const off_t originalSize = st.st_size;
  // Flushed like every other write: a line that was reported written must survive.
  if (!WriteFully(fd.get(), content) || ::fsync(fd.get()) != 0) {
    const int err = errno;
    // A failed append leaves the file as it was, not with a partial record at its end.
    if (existed) {
      (void)::ftruncate(fd.get(), originalSize);
    } else {
      ::unlink(cpath->c_str());
    }
    return FromErrno(err, *cpath);
  }
  if (!fd.Close()) return FromErrno(errno, *cpath);
  return {};
}

bool Files::Exists(std::string_view path) {
  const auto cpath = ToCPath(path);
  struct stat st {};
  return cpath && ::lstat(cpath->c_str(), &st) == 0;
}

bool Files::IsDirectory(std::string_view path) {
  const auto cpath = ToCPath(path);
  return cpath && FolderExists(*cpath);
}

std::optional<uint32_t> Files::GetAttributes(std::string_view path) {
  const auto cpath = ToCPath(path);
  struct stat st {};
  if (!cpath || ::lstat(cpath->c_str(), &st) != 0) return std::nullopt;
  return AttributesOf(st, BaseNameOf(*cpath));
}

Expected<void> Files::SetAttributes(std::string_view path, uint32_t attributes) {
  const auto cpath = ToCPath(path);
  if (!cpath) return Runtime(errc::BadFileNameOrNumber);
  // One handle of the entry itself: the mode read and the mode changed are this
  // entry's, even if the name is given to another file in between.
  Descriptor entry(::open(cpath->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!entry.valid()) return FromErrno(errno, *cpath);
  struct stat st {};
  if (::fstat(entry.get(), &st) != 0) return FromErrno(errno, *cpath);
  const bool readOnly = (attributes & attr::ReadOnly) != 0;
  if (S_ISLNK(st.st_mode)) {
    // A link has no permissions of its own on Linux: it can only be writable.
    return readOnly ? Expected<void>(Runtime(errc::PathFileAccessError)) : Expected<void>();
  }
  const mode_t current = st.st_mode & 07777;
  // Read-only takes every write permission away; clearing it gives back the owner's only.
  mode_t mode = readOnly ? (current & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (current | S_IWUSR);
  if (mode == current) return {};
  // A changed file is no program to run with its owner's rights.
  mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  // fchmod refuses an O_PATH descriptor; its /proc name reaches exactly this entry.
  const std::string handlePath = "/proc/self/fd/" + std::to_string(entry.get());
  if (::chmod(handlePath.c_str(), mode) != 0) return FromErrno(errno, *cpath);
  return {};
}

std::optional<uint64_t> Files::FileSize(std::string_view path) {
  const auto cpath = ToCPath(path);
  struct stat st {};
  if (!cpath || ::stat(cpath->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

Expected<void> Files::Delete(std::string_view path) {
  const auto cpath = ToCPath(path);
  if (!cpath) return Runtime(errc::BadFileNameOrNumber);
  struct stat st {};
  if (::lstat(cpath->c_str(), &st) != 0) return FromErrno(errno, *cpath);
  if (S_ISDIR(st.st_mode)) return Runtime(errc::PathFileAccessError);
  if (IsReadOnlyFile(st)) return Runtime(errc::PermissionDenied);
  if (::unlink(cpath->c_str()) != 0) return FromErrno(errno, *cpath);
  return {};
}

Expected<void> Files::ForceDelete(std::string_view path) {
  const auto cpath = ToCPath(path);
  if (!cpath) return Runtime(errc::BadFileNameOrNumber);
  struct stat st {};
  if (::lstat(cpath->c_str(), &st) != 0) return FromErrno(errno, *cpath);
  if (S_ISDIR(st.st_mode)) return Runtime(errc::PathFileAccessError);
  // unlink takes the entry itself and needs no write permission on the file: its
  // read-only mark is left as it is, and nothing is changed through the name.
  if (::unlink(cpath->c_str()) != 0) {
    // A folder that took the name in between is not removed by unlink either.
    if (errno == EISDIR) return Runtime(errc::PathFileAccessError);
    return FromErrno(errno, *cpath);
  }
  return {};
}

Expected<void> Files::Rename(std::string_view from, std::string_view to) {
  const auto cfrom = ToCPath(from);
  const auto cto = ToCPath(to);
  if (!cfrom || !cto) return Runtime(errc::BadFileNameOrNumber);
  struct stat st {};
  if (::lstat(cfrom->c_str(), &st) != 0) return FromErrno(errno, *cfrom);
  // RENAME_NOREPLACE makes "refuse an existing target" atomic. File systems without
  // it (EINVAL) get a check followed by rename(2), which another writer could race.
  int rc = ::renameat2(AT_FDCWD, cfrom->c_str(), AT_FDCWD, cto->c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
    struct stat existing {};
    if (::lstat(cto->c_str(), &existing) == 0) return Runtime(errc::FileAlreadyExists);
    rc = ::rename(cfrom->c_str(), cto->c_str());
  }
  if (rc != 0) return FromErrno(errno, errno == ENOENT ? *cto : *cfrom);
  // A rename is how a finished file takes its place (a container becoming an item, a
  // restored file its name); it must be on disk before what follows it removes the
  // other copy. The move has happened, so a failure to flush is not reported.
  SyncFolder(ParentOf(*cto));
  if (const std::string source = ParentOf(*cfrom); source != ParentOf(*cto)) SyncFolder(source);
  return {};
}

Expected<std::vector<DirectoryEntry>> Files::ListFolder(std::string_view path) {
  const auto cpath = ToCPath(path);
  if (!cpath) return Runtime(errc::BadFileNameOrNumber);
  DIR* dir = ::opendir(cpath->c_str());
  if (dir == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return Runtime(errc::PathNotFound);
    return FromErrno(errno, *cpath);
  }
  std::vector<DirectoryEntry> entries;
  const int err = ReadEntries(dir, [&](DIR* folder, const dirent& item) {
    struct stat st {};
    // An entry removed since readdir saw it is simply no longer listed.
    if (::fstatat(::dirfd(folder), item.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    const uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    entries.push_back(DirectoryEntry{std::string(item.d_name), AttributesOf(st, item.d_name), size});
  });
  if (err != 0) return FromErrno(err, *cpath);
  return entries;
}

Expected<void> Files::CreateFolder(std::string_view path) {
  const auto cpath = ToCPath(path);
  if (!cpath) return Runtime(errc::BadFileNameOrNumber);
  if (::mkdir(cpath->c_str(), 0777) == 0) return {};
  const int err = errno;
  if (err == EEXIST) {
    return FolderExists(*cpath) ? Expected<void>() : Expected<void>(Runtime(errc::FileAlreadyExists));
  }
  if (err == ENOENT) return Runtime(errc::PathNotFound);
  return FromErrno(err, *cpath);
}

namespace {

class PosixFileLock final : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}

 private:
  // Closing the descriptor releases the lock.
  Descriptor fd_;
};

}  // namespace

std::string Files::FinalTarget(std::string_view path) {
  const auto cpath = ToCPath(path);
  if (!cpath) return std::string(path);
  auto resolved = ResolveFinalLink(*cpath);
  return resolved ? *resolved : *cpath;
}

Expected<std::unique_ptr<FileLock>> Files::LockFile(std::string_view path) {
  const auto cpath = ToCPath(path);
  if (!cpath) return Runtime(errc::BadFileNameOrNumber);
  Descriptor fd(::open(cpath->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666));
  // flock needs no write access: a lock file others made read-only still serves.
  if (!fd.valid() && errno == EACCES) fd.Reset(::open(cpath->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) return FromErrno(errno, *cpath);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return FromErrno(errno, *cpath);
  if (!S_ISREG(st.st_mode)) return Runtime(errc::PathFileAccessError);
  // flock, not fcntl: its locks belong to the open file, so two locks taken in one
  // process exclude each other as well.
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return FromErrno(errno, *cpath);
  }
  return std::unique_ptr<FileLock>(std::make_unique<PosixFileLock>(fd.Release()));
}

}  // namespace platform::posix
