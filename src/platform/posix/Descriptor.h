// What the posix file calls share: an owned descriptor and errno as run-time errors.
#pragma once

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>

#include <unistd.h>

#include "base/Error.h"

namespace platform::posix {

/// Owns one file descriptor; closes it when destroyed.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  /// Gives up ownership: the descriptor stays open and is the caller's.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  /// Closes now; false when close reports a failure (a late write error).
  bool Close() {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

/// The run-time error for an errno value; ENOENT gives `missing` (53 or 76, by what
/// the caller knows of the folder part).
base::Error ErrnoError(int err, int missing);

/// The run-time error for an errno value met on `path`: ENOENT is "file not found" when
/// the folder part exists, "path not found" otherwise.
base::Error FromErrno(int err, const std::string& path);

/// Reads up to buffer.size() bytes at `offset` from an open descriptor, as
/// Files::ReadAt does: what is not a regular file fails (75).
base::Expected<size_t> ReadAtDescriptor(int fd, uint64_t offset, std::span<uint8_t> buffer, int missing);

/// Writes all of `content` to `fd`, going on after interrupted and short writes; false
/// with errno set when a write fails.
inline bool WriteFully(int fd, std::span<const uint8_t> content) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace platform::posix
