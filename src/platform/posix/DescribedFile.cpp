// A file opened to describe it: one descriptor, not following a link at its name, and
// the status read as it was opened.
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/Descriptor.h"
#include "platform/posix/Files.h"

namespace platform::posix {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

constexpr int64_t kBillion = 1'000'000'000;

class DescribedFile final : public FileHandle {
 public:
  DescribedFile(int fd, const struct stat& status) : fd_(fd), status_(status) {}
  Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    return ReadAtDescriptor(fd_.get(), offset, buffer, errc::FileNotFound);
  }
  Expected<uint64_t> Size() override {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return ErrnoError(errno, errc::FileNotFound);
    return static_cast<uint64_t>(st.st_size);
  }
  bool OwnedByUsOrAdministrators() override { return status_.st_uid == ::geteuid() || status_.st_uid == 0; }
  FileIdentity Identity() const override {
    return {static_cast<uint64_t>(status_.st_dev), static_cast<uint64_t>(status_.st_ino)};
  }
  std::optional<FileStamp> Stamp() override {
    return FileStamp{Identity(), static_cast<uint64_t>(status_.st_size),
                     static_cast<int64_t>(status_.st_mtim.tv_sec) * kBillion + status_.st_mtim.tv_nsec,
                     static_cast<int64_t>(status_.st_ctim.tv_sec) * kBillion + status_.st_ctim.tv_nsec};
  }

 private:
  Descriptor fd_;
  struct stat status_;
};

}  // namespace

Expected<std::unique_ptr<FileHandle>> Files::OpenToDescribe(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return Error::Runtime(errc::BadFileNameOrNumber);
  const std::string cpath(path);
  // O_NONBLOCK: a FIFO put at the name must not hold the caller up before it is refused.
  Descriptor fd(::open(cpath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) {
    // A link at the name (O_NOFOLLOW) is refused like any other entry that is no file.
    if (errno == ELOOP) return Error::Runtime(errc::PathFileAccessError);
    return FromErrno(errno, cpath);
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return ErrnoError(errno, errc::FileNotFound);
  if (!S_ISREG(status.st_mode)) return Error::Runtime(errc::PathFileAccessError);
  return std::unique_ptr<FileHandle>(std::make_unique<DescribedFile>(fd.Release(), status));
}

}  // namespace platform::posix
