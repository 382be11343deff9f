// The Linux system log: RFC 5424 datagrams on the log socket.
#include "platform/posix/SystemLog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/SyslogMessage.h"

namespace platform::posix {
namespace {

constexpr const char* kDefaultSocket = "/dev/log";

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

bool SystemLog::Connect() {
  const char* named = std::getenv(kLogSocketVariable);
  const std::string path = named != nullptr && *named != '\0' ? named : kDefaultSocket;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  Descriptor fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return false;
  // A log that stays full must not hold up a scan or the watch: a second, then the
  // entry is dropped.
  timeval timeout{1, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  // A regular file or a FIFO at the path refuses the connection (ECONNREFUSED): only
  // a listening datagram socket is ever written to.
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
  socket_.Reset(fd.Release());
  return true;
}

bool SystemLog::Write(const LogEntry& entry) {
  const std::string message = SyslogMessage(entry, HostName(), "kestrix", static_cast<uint32_t>(::getpid()));
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!socket_.valid() && !Connect()) return false;
    if (::send(socket_.get(), message.data(), message.size(), MSG_NOSIGNAL) >= 0) return true;
    // The log went away since the socket was connected (a restarted daemon): one more
    // try on a new connection. Anything else (too long, full) loses this entry only.
    const int error = errno;
    socket_.Close();
    if (error != ECONNREFUSED && error != ENOTCONN && error != EPIPE && error != ECONNRESET) return false;
  }
  return false;
}

}  // namespace platform::posix
