// Folder and file handles over descriptors: every name is opened, made, renamed or
// removed relative to the folder's descriptor without following a link, so no link
// and no swapped folder leads elsewhere.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/Descriptor.h"
#include "platform/posix/Files.h"
#include "platform/posix/ReadEntries.h"

namespace platform::posix {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

class MappedView final : public FileView {
 public:
  MappedView(void* address, size_t size) : address_(address), size_(size) {}
  ~MappedView() override { ::munmap(address_, size_); }
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;
  std::span<const uint8_t> Bytes() const override { return {static_cast<const uint8_t*>(address_), size_}; }
  void WillReadAll(size_t offset, size_t length) const override {
#ifdef MADV_POPULATE_READ
    // Page-aligned from below; a kernel without it says EINVAL, and faults serve.
    const size_t start = offset / kPageSize * kPageSize;
    if (start >= size_) return;
    (void)::madvise(static_cast<uint8_t*>(address_) + start, std::min(size_ - start, length + (offset - start)),
                    MADV_POPULATE_READ);
#else
    (void)offset;
    (void)length;
#endif
  }

 private:
  // The smallest page: an offset rounded down to it is page-aligned on every machine.
  static constexpr size_t kPageSize = 4096;
  void* address_;
  size_t size_;
};

class PosixFileHandle final : public FileHandle {
 public:
  explicit PosixFileHandle(int fd) : fd_(fd) {}
  Expected<std::unique_ptr<FileView>> Map() override {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return ErrnoError(errno, errc::FileNotFound);
    // A page of a mapping that its file no longer reaches (truncated in place) kills
    // the reader with SIGBUS: a file that another account may write is read instead.
    const bool othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (st.st_uid != ::geteuid() && st.st_uid != 0);
    if (st.st_size <= 0 || othersMayWrite || static_cast<uint64_t>(st.st_size) > SIZE_MAX / 2) {
      return FileHandle::Map();
    }
    const auto size = static_cast<size_t>(st.st_size);
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_.get(), 0);
    if (address == MAP_FAILED) return FileHandle::Map();
    return std::unique_ptr<FileView>(std::make_unique<MappedView>(address, size));
  }
  Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    return ReadAtDescriptor(fd_.get(), offset, buffer, errc::FileNotFound);
  }
  Expected<uint64_t> Size() override {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return ErrnoError(errno, errc::FileNotFound);
    return static_cast<uint64_t>(st.st_size);
  }
  bool OwnedByUsOrAdministrators() override {
    struct stat st {};
    return ::fstat(fd_.get(), &st) == 0 && (st.st_uid == ::geteuid() || st.st_uid == 0);
  }
  FileIdentity Identity() const override {
    struct stat st {};
    // An open descriptor always has a status; a failure leaves an identity no file has.
    if (::fstat(fd_.get(), &st) != 0) return {};
    return IdentityOf(st);
  }
  int fd() const { return fd_.get(); }

 private:
  Descriptor fd_;
};

class PosixFolderHandle final : public FolderHandle {
 public:
  explicit PosixFolderHandle(int fd) : fd_(fd) {}

  Expected<std::vector<DirectoryEntry>> ListKinds() override {
    // A descriptor of its own: readdir moves the offset of the one it is given.
    const int listing = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return ErrnoError(errno, errc::PathNotFound);
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
      const int err = errno;
      ::close(listing);
      return ErrnoError(err, errc::PathNotFound);
    }
    std::vector<DirectoryEntry> entries;
    if (const int err = ReadKinds(dir, entries); err != 0) return ErrnoError(err, errc::PathNotFound);
    return entries;
  }

  Expected<std::vector<DirectoryEntry>> ListWithSizes() override {
    auto entries = ListKinds();
    if (!entries) return entries.error();
    for (DirectoryEntry& entry : *entries) {
      if (entry.IsDirectory() || entry.IsLink()) continue;
      struct stat st {};
      // An entry removed since it was listed keeps size 0.
      if (::fstatat(fd_.get(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        entry.size = static_cast<uint64_t>(st.st_size);
      }
    }
    return entries;
  }

  Expected<std::unique_ptr<FolderHandle>> OpenFolder(std::string_view name) override {
    if (!IsEntryName(name, '/')) return Error::Runtime(errc::BadFileNameOrNumber);
    const std::string cname(name);
    const int fd = ::openat(fd_.get(), cname.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      const int err = errno;
      if (err == ELOOP || err == ENOTDIR)
        return IsLink(cname) ? Error::Runtime(errc::PathFileAccessError) : Error::Runtime(errc::PathNotFound);
      return ErrnoError(err, errc::PathNotFound);
    }
    return std::unique_ptr<FolderHandle>(std::make_unique<PosixFolderHandle>(fd));
  }

  Expected<std::unique_ptr<FolderHandle>> OpenParent() override {
    Descriptor parent(::openat(fd_.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) return ErrnoError(errno, errc::PathNotFound);
    struct stat st {};
    // The root is its own parent.
    if (::fstat(parent.get(), &st) != 0 || IdentityOf(st) == Identity()) return Error::Runtime(errc::PathNotFound);
    return std::unique_ptr<FolderHandle>(std::make_unique<PosixFolderHandle>(parent.Release()));
  }

  FileIdentity Identity() const override {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return {};
    return IdentityOf(st);
  }

  Expected<std::unique_ptr<FileHandle>> OpenFile(std::string_view name) override {
    if (!IsEntryName(name, '/')) return Error::Runtime(errc::BadFileNameOrNumber);
    const std::string cname(name);
    // O_NONBLOCK: a FIFO put in place of the file must not hang the caller.
    Descriptor fd(::openat(fd_.get(), cname.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
      const int err = errno;
      if (err == ELOOP) return Error::Runtime(errc::PathFileAccessError);
      return ErrnoError(err, errc::FileNotFound);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return ErrnoError(errno, errc::FileNotFound);
    if (!S_ISREG(st.st_mode)) return Error::Runtime(errc::PathFileAccessError);
    return std::unique_ptr<FileHandle>(std::make_unique<PosixFileHandle>(fd.Release()));
  }

  Expected<size_t> ReadAt(std::string_view name, uint64_t offset, std::span<uint8_t> buffer) override {
    if (!IsEntryName(name, '/')) return Error::Runtime(errc::BadFileNameOrNumber);
    const std::string cname(name);
    Descriptor fd(::openat(fd_.get(), cname.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return ErrnoError(errno, errc::FileNotFound);
    return ReadAtDescriptor(fd.get(), offset, buffer, errc::FileNotFound);
  }

  std::optional<uint64_t> FileSize(std::string_view name) override {
    if (!IsEntryName(name, '/')) return std::nullopt;
    const std::string cname(name);
    struct stat st {};
    if (::fstatat(fd_.get(), cname.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
  }

  Expected<void> RemoveFile(std::string_view name, FileHandle& file) override {
    if (!IsEntryName(name, '/')) return Error::Runtime(errc::BadFileNameOrNumber);
    const std::string cname(name);
    if (auto same = IsEntryOf(cname, file); !same) return same.error();
    if (::unlinkat(fd_.get(), cname.c_str(), 0) != 0) return ErrnoError(errno, errc::FileNotFound);
    return {};
  }

  Expected<std::unique_ptr<FolderHandle>> CreateFolder(std::string_view name) override {
    if (!IsEntryName(name, '/')) return Error::Runtime(errc::BadFileNameOrNumber);
    const std::string cname(name);
    // mkdirat never follows a link at the name: one there is EEXIST, and refused below.
    if (::mkdirat(fd_.get(), cname.c_str(), 0777) != 0 && errno != EEXIST) return ErrnoError(errno, errc::PathNotFound);
    auto folder = OpenFolder(name);
    if (!folder && folder.error().number == errc::PathNotFound && Exists(cname))
      return Error::Runtime(errc::FileAlreadyExists);
    return folder;
  }

  Expected<std::unique_ptr<FileHandle>> CreateNewFile(std::string_view name,
                                                      std::span<const uint8_t> content) override {
    if (!IsEntryName(name, '/')) return Error::Runtime(errc::BadFileNameOrNumber);
    const std::string cname(name);
    // O_EXCL with O_CREAT fails on any entry there, a link included, and never follows one.
    Descriptor fd(
        ::openat(fd_.get(), cname.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd.valid()) return ErrnoError(errno, errc::PathNotFound);
    auto file = std::make_unique<PosixFileHandle>(fd.Release());
    if (!WriteFully(file->fd(), content) || ::fsync(file->fd()) != 0) {
      const int err = errno;
      // Only the file made here goes: the name may hold another by now.
      (void)RemoveFile(name, *file);
      return ErrnoError(err, errc::PathNotFound);
    }
    return std::unique_ptr<FileHandle>(std::move(file));
  }

  Expected<void> RenameFile(std::string_view from, std::string_view to, FileHandle& file) override {
    if (!IsEntryName(from, '/') || !IsEntryName(to, '/')) return Error::Runtime(errc::BadFileNameOrNumber);
    const std::string cfrom(from);
    const std::string cto(to);
    if (auto same = IsEntryOf(cfrom, file); !same) return same.error();
    int rc = ::renameat2(fd_.get(), cfrom.c_str(), fd_.get(), cto.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
      // A file system without RENAME_NOREPLACE: a check, then rename(2), which another
      // writer could race; the check below still tells whose file took the name.
      if (Exists(cto)) return Error::Runtime(errc::FileAlreadyExists);
      rc = ::renameat(fd_.get(), cfrom.c_str(), fd_.get(), cto.c_str());
    }
    if (rc != 0) return ErrnoError(errno, errc::FileNotFound);
    // The rename went by name: between the check and the rename another file could
    // have taken `from`, and be the one now called `to`.
    if (auto same = IsEntryOf(cto, file); !same) return Error::Runtime(errc::PathFileAccessError);
    (void)::fsync(fd_.get());
    return {};
  }

  Expected<std::string> CurrentPath() override {
    const std::string link = "/proc/self/fd/" + std::to_string(fd_.get());
    std::string path(4096, '\0');
    for (;;) {
      const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
      if (n < 0) return ErrnoError(errno, errc::PathNotFound);
      if (static_cast<size_t>(n) < path.size()) {
        path.resize(static_cast<size_t>(n));
        break;
      }
      path.resize(path.size() * 2);
    }
    // The system names a removed folder "<its old path> (deleted)": only a path that
    // leads to this very folder now is its path.
    struct stat there {};
    if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &there) != 0 || IdentityOf(there) != Identity())
      return Error::Runtime(errc::PathNotFound);
    return path;
  }

 private:
  // True when the entry `name` of this folder (not followed if a link) is the file
  // `file` was opened on; 75 when another entry has the name, its error when none has.
  Expected<void> IsEntryOf(const std::string& name, FileHandle& file) const {
    const auto* opened = dynamic_cast<const PosixFileHandle*>(&file);
    if (opened == nullptr) return Error::Runtime(errc::PathFileAccessError);
    struct stat held {};
    struct stat now {};
    if (::fstat(opened->fd(), &held) != 0) return ErrnoError(errno, errc::FileNotFound);
    if (::fstatat(fd_.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
      return ErrnoError(errno, errc::FileNotFound);
    if (IdentityOf(held) != IdentityOf(now)) return Error::Runtime(errc::PathFileAccessError);
    return {};
  }

  bool Exists(const std::string& name) const {
    struct stat st {};
    return ::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  }

  bool IsLink(const std::string& name) const {
    struct stat st {};
    return ::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
  }

  Descriptor fd_;
};

}  // namespace

std::unique_ptr<FileHandle> FileHandleOfDescriptor(int fd) { return std::make_unique<PosixFileHandle>(fd); }

Expected<std::unique_ptr<FolderHandle>> Files::OpenFolder(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return Error::Runtime(errc::BadFileNameOrNumber);
  const std::string cpath(path);
  const int fd = ::open(cpath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ErrnoError(errno, errc::PathNotFound);
  return std::unique_ptr<FolderHandle>(std::make_unique<PosixFolderHandle>(fd));
}

}  // namespace platform::posix
