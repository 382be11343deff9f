// A system log of the test's own: a datagram socket bound in a temporary folder and
// named by KESTRIX_LOG_SOCKET while it lives, so that the program's log entries come
// to the test and not to the machine's log. Linux only.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/TempFolder.h"

namespace testing_support {

class LogSocket {
 public:
  LogSocket() : path_(folder_.Path() + "/log") {
    if (const char* before = std::getenv(kVariable)) before_ = before;
    Bind();
    ::setenv(kVariable, path_.c_str(), 1);
  }
  ~LogSocket() {
    if (fd_ >= 0) ::close(fd_);
    if (before_) {
      ::setenv(kVariable, before_->c_str(), 1);
    } else {
      ::unsetenv(kVariable);
    }
  }
  LogSocket(const LogSocket&) = delete;
  LogSocket& operator=(const LogSocket&) = delete;

  bool Bound() const { return bound_; }
  /// The log goes away and a new one binds the same name (a restarted daemon).
  void Rebind() {
    ::close(fd_);
    ::unlink(path_.c_str());
    Bind();
  }
  const std::string& Path() const { return path_; }
  /// The folder of the socket, where a test may put other things to name instead.
  const TempFolder& Folder() const { return folder_; }
  /// Names `path` as the log socket instead (a file, a FIFO, nothing).
  void Name(const std::string& path) { ::setenv(kVariable, path.c_str(), 1); }

  /// Every datagram received so far, in order; each is one message.
  std::vector<std::string> Received() {
    std::vector<std::string> messages;
    std::string buffer(256 * 1024, '\0');
    for (;;) {
      const ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (got < 0) break;
      messages.emplace_back(buffer.data(), static_cast<size_t>(got));
    }
    return messages;
  }

 private:
  void Bind() {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }

  static constexpr const char* kVariable = "KESTRIX_LOG_SOCKET";
  TempFolder folder_;
  std::string path_;
  std::optional<std::string> before_;
  int fd_ = -1;
  bool bound_ = false;
};

}  // namespace testing_support
